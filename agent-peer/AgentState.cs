// The peer's Agent state: the store record, the registration and the log
// sequence. It outlives a restart of the web server, as a service's stored
// data would; every member is safe to call from any request thread.
using System.Text.Json.Nodes;

namespace AgentPeer;

public sealed class AgentState
{
    public const string Version = "3.8.2-peer";

    public static readonly ApiError NotRegistered = new(4,
        "This machine is not registered with the Agent service. Register it with a login code.");
    public static readonly ApiError InvalidCode = new(5, "Invalid login code");

    private readonly object gate = new();
    private DashboardInfo record = InitialRecord();
    private bool registered = true;
    private int logSequence;

    public DashboardInfo Record
    {
        get { lock (gate) return record; }
        set { lock (gate) record = value; }
    }

    public bool Registered
    {
        get { lock (gate) return registered; }
    }

    public SyncHistory ReplaceHistory(SyncHistory history)
    {
        lock (gate) record = record with { History = history };
        return history;
    }

    // Runs one sync job now: its last run becomes now, its next one an interval later.
    public SyncHistory RunJob(string job)
    {
        lock (gate)
        {
            var h = record.History;
            var now = DateTime.Now;
            SyncDetail Ran(SyncDetail d) => d with { SyncTime = Format(now), NextSyncTime = Format(now.AddMinutes(10)) };
            var history = job switch
            {
                "configSync" => h with { ConfigSync = Ran(h.ConfigSync) },
                "menuSync" => h with { MenuSync = Ran(h.MenuSync) },
                "item86Sync" => h with { Item86Sync = Ran(h.Item86Sync) },
                "logSync" => h with { LogSync = Ran(h.LogSync) },
                _ => throw new ArgumentOutOfRangeException(nameof(job), job, "no such sync job"),
            };
            record = record with { History = history };
            return history;
        }
    }

    public ApiError? Register(string code)
    {
        if (code.Trim().Length == 0 || code.StartsWith("BAD", StringComparison.OrdinalIgnoreCase))
            return InvalidCode;
        lock (gate) registered = true;
        return null;
    }

    public void Logout()
    {
        lock (gate) registered = false;
    }

    public LogEntry NewLog(string level, string message) =>
        new(Interlocked.Increment(ref logSequence), Format(DateTime.Now), level, message);

    private static string Format(DateTime t) => t.ToString("yyyy-MM-dd HH:mm:ss");

    private static DashboardInfo InitialRecord()
    {
        var now = DateTime.Now;
        SyncDetail Job(string name, int minutes) =>
            new(name, Format(now.AddMinutes(-minutes / 2.0)), Format(now.AddMinutes(minutes / 2.0)));
        return new DashboardInfo(
            new JsonObject
            {
                ["locationName"] = "Harbour Street Bistro",
                ["storeId"] = "HSB-0042",
                ["posType"] = 1,
                ["posConfig"] = new JsonObject { ["inStoreOrdering"] = false, ["terminalCount"] = 4 },
            },
            "Synced",
            new SyncHistory(Job("Configuration", 15), Job("Menu", 5), Job("86'd Items", 1), Job("Logs", 10)));
    }
}
