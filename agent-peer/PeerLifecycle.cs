// What the control endpoints ask of the running peer: a restart of its web
// server after a pause, or the end of the program. The main loop waits for
// the next request.
using System.Threading.Channels;
using Microsoft.AspNetCore.Http.Connections;

namespace AgentPeer;

public abstract record PeerCommand
{
    public sealed record Restart(int DownMs, HttpTransportType? Transports) : PeerCommand;

    public sealed record Stop : PeerCommand;
}

public sealed class PeerLifecycle
{
    private readonly Channel<PeerCommand> commands = Channel.CreateUnbounded<PeerCommand>();

    public void Request(PeerCommand command) => commands.Writer.TryWrite(command);

    // The next request, or Stop when `stopping` fires first (a signal to end the program).
    public async Task<PeerCommand> Next(CancellationToken stopping)
    {
        try
        {
            return await commands.Reader.ReadAsync(stopping);
        }
        catch (OperationCanceledException)
        {
            return new PeerCommand.Stop();
        }
    }
}
