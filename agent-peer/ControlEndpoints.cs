// Control endpoints for tests under /__control: read or set the record, push
// a hub event, list the hub connections, restart the web server after a pause
// (optionally with other transports) and stop the peer.
using System.Text.Json;
using Microsoft.AspNetCore.SignalR;

namespace AgentPeer;

public sealed record PushRequest(string Target, JsonElement Argument);

public sealed record RestartRequest(int DownMs = 0, string[]? Transports = null);

public static class ControlEndpoints
{
    public static void MapControlEndpoints(
        this WebApplication app, AgentState state, HubConnectionLog connections, PeerLifecycle lifecycle)
    {
        var control = app.MapGroup("/__control");
        control.MapGet("/state", () => state.Record);
        control.MapPost("/state", (DashboardInfo record) =>
        {
            state.Record = record;
            return Results.Ok(record);
        });
        control.MapGet("/connections", () => connections.All());
        control.MapPost("/push", async (PushRequest push, IHubContext<EventsHub> hub) =>
        {
            object? argument;
            try
            {
                argument = push.Target switch
                {
                    "ConfigChanged" => state.Record = Required<DashboardInfo>(push.Argument),
                    "HistoryChanged" => state.ReplaceHistory(Required<SyncHistory>(push.Argument)),
                    "LogAdded" => state.NewLog("Information", push.Argument.GetString() ?? ""),
                    _ => null,
                };
            }
            catch (Exception e) when (e is JsonException or InvalidOperationException)
            {
                return Results.BadRequest(new { error = $"bad argument for {push.Target}: {e.Message}" });
            }
            if (argument is null) return Results.BadRequest(new { error = $"unknown target {push.Target}" });
            await hub.Clients.All.SendAsync(push.Target, argument);
            return Results.Ok(argument);
        });
        control.MapPost("/restart", (RestartRequest restart) =>
        {
            var transports = PeerOptions.AllTransports;
            if (restart.Transports is { } names)
            {
                var (parsed, error) = PeerOptions.ParseTransports(names);
                if (error is not null) return Results.BadRequest(new { error });
                transports = parsed;
            }
            if (restart.DownMs < 0) return Results.BadRequest(new { error = "downMs must not be negative" });
            lifecycle.Request(new PeerCommand.Restart(restart.DownMs, restart.Transports is null ? null : transports));
            return Results.Accepted();
        });
        control.MapPost("/stop", () =>
        {
            lifecycle.Request(new PeerCommand.Stop());
            return Results.Accepted();
        });
    }

    private static T Required<T>(JsonElement json) =>
        json.Deserialize<T>(PeerJson.Options) ?? throw new JsonException($"{typeof(T).Name} expected");
}
