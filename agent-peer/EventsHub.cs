// The event hub at `events`. The service only pushes (ConfigChanged,
// HistoryChanged, LogAdded); the hub notes each connection and its transport
// so that tests can see which one the console chose.
using Microsoft.AspNetCore.Http.Connections.Features;
using Microsoft.AspNetCore.SignalR;

namespace AgentPeer;

public sealed class EventsHub(HubConnectionLog log) : Hub
{
    public override Task OnConnectedAsync()
    {
        var transport = Context.Features.Get<IHttpTransportFeature>()?.TransportType.ToString() ?? "unknown";
        log.Opened(Context.ConnectionId, transport);
        return Task.CompletedTask;
    }

    public override Task OnDisconnectedAsync(Exception? exception)
    {
        log.Closed(Context.ConnectionId);
        return Task.CompletedTask;
    }
}

public sealed record HubConnectionEntry(string Id, string Transport, bool Connected);

// Every hub connection since the peer started, in order; kept across restarts.
public sealed class HubConnectionLog
{
    private readonly object gate = new();
    private readonly List<HubConnectionEntry> entries = [];

    public void Opened(string id, string transport)
    {
        lock (gate) entries.Add(new HubConnectionEntry(id, transport, true));
    }

    public void Closed(string id)
    {
        lock (gate)
        {
            var i = entries.FindIndex(e => e.Id == id);
            if (i >= 0) entries[i] = entries[i] with { Connected = false };
        }
    }

    public IReadOnlyList<HubConnectionEntry> All()
    {
        lock (gate) return [.. entries];
    }
}
