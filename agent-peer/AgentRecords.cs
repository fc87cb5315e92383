// The Agent service's records as the console reads them. Property names are
// written in camelCase by the framework's web defaults, on REST and on the hub.
using System.Text.Json.Nodes;

namespace AgentPeer;

public sealed record SyncDetail(string Name, string SyncTime, string NextSyncTime);

public sealed record SyncHistory(
    SyncDetail ConfigSync, SyncDetail MenuSync, SyncDetail Item86Sync, SyncDetail LogSync);

public sealed record DashboardInfo(JsonObject Configuration, string SyncStatus, SyncHistory History);

public sealed record ApiError(int Code, string Message);

public sealed record Connectivity(bool Healthy, string Message);

public sealed record VersionInfo(string Version);

public sealed record LogEntry(int Id, string Time, string Level, string Message);
