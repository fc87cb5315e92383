// The peer's command line: --port N (0 picks a free one), --transports with a
// comma-separated list of WebSockets, ServerSentEvents and LongPolling (all by
// default), and --origin, once per console origin that CORS admits (the
// console window's origin by default).
using Microsoft.AspNetCore.Http.Connections;

namespace AgentPeer;

public sealed record PeerOptions(int Port, HttpTransportType Transports, string[] Origins)
{
    public const HttpTransportType AllTransports =
        HttpTransportType.WebSockets | HttpTransportType.ServerSentEvents | HttpTransportType.LongPolling;

    public const string Usage =
        "usage: agent-peer --port N [--transports WebSockets,ServerSentEvents,LongPolling] [--origin ORIGIN]...";

    // The options, or the reason the command line is refused.
    public static (PeerOptions? Options, string? Error) Parse(IReadOnlyList<string> args)
    {
        int? port = null;
        var transports = AllTransports;
        var origins = new List<string>();
        for (var i = 0; i < args.Count; i++)
        {
            var name = args[i];
            if (i + 1 >= args.Count) return (null, $"{name} needs a value");
            var value = args[++i];
            switch (name)
            {
                case "--port":
                    if (!int.TryParse(value, out var p) || p < 0 || p > 65535)
                        return (null, $"not a port: {value}");
                    port = p;
                    break;
                case "--transports":
                    var (parsed, error) = ParseTransports(value.Split(','));
                    if (error is not null) return (null, error);
                    transports = parsed;
                    break;
                case "--origin":
                    origins.Add(value);
                    break;
                default:
                    return (null, $"unknown option {name}");
            }
        }
        if (port is null) return (null, "--port is required");
        return (new PeerOptions(port.Value, transports,
            origins.Count > 0
                ? [.. origins]
                : [TovanelConsoleCors.WindowOrigin, TovanelConsoleCors.WindowsWindowOrigin]), null);
    }

    public static (HttpTransportType Transports, string? Error) ParseTransports(IEnumerable<string> names)
    {
        HttpTransportType result = HttpTransportType.None;
        foreach (var name in names)
        {
            if (!Enum.TryParse<HttpTransportType>(name.Trim(), ignoreCase: false, out var t) ||
                (AllTransports & t) != t || t == HttpTransportType.None)
                return (HttpTransportType.None, $"unknown transport: {name}");
            result |= t;
        }
        return result == HttpTransportType.None ? (result, "no transport given") : (result, null);
    }
}
