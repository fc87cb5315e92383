// The Agent's fixture data (the store record, the sync jobs, the version and
// the error records), read from the file the JavaScript simulator reads too;
// it is compiled into the peer as a resource, so the peer needs no path.
using System.Reflection;
using System.Text.Json.Nodes;

namespace AgentPeer;

public static class AgentFixture
{
    private static readonly JsonObject Data = Load();

    public static string Version => (string)Data["version"]!;

    public static string SyncStatus => (string)Data["syncStatus"]!;

    public static string RefusedCodePrefix => (string)Data["refusedCodePrefix"]!;

    // A fresh, changeable copy of the store's configuration.
    public static JsonObject Configuration() => Data["configuration"]!.DeepClone().AsObject();

    public static ApiError Error(string name)
    {
        var error = Data["errors"]![name]!;
        return new ApiError((int)error["code"]!, (string)error["message"]!);
    }

    // The job's display name and its interval.
    public static (string Name, TimeSpan Interval) Job(string key)
    {
        var job = Data["jobs"]![key] ?? throw new ArgumentOutOfRangeException(nameof(key), key, "no such sync job");
        return ((string)job["name"]!, TimeSpan.FromMinutes((double)job["intervalMinutes"]!));
    }

    private static JsonObject Load()
    {
        using var stream = Assembly.GetExecutingAssembly().GetManifestResourceStream("agent-store.json")
            ?? throw new InvalidOperationException("the Agent fixture is not compiled in");
        return JsonNode.Parse(stream)!.AsObject();
    }
}
