// The peer's Agent state: the store record, the registration and the log
// sequence. It outlives a restart of the web server, as a service's stored
// data would; every member is safe to call from any request thread.
using System.Text.Json.Nodes;

namespace AgentPeer;

public sealed class AgentState
{
    // The fixture's version, marked so a test can tell which Agent answered.
    public static readonly string Version = AgentFixture.Version + "-peer";

    public static readonly ApiError NotRegistered = AgentFixture.Error("notRegistered");
    public static readonly ApiError InvalidCode = AgentFixture.Error("invalidCode");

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
            var interval = AgentFixture.Job(job).Interval;
            SyncDetail Ran(SyncDetail d) => d with { SyncTime = Format(now), NextSyncTime = Format(now + interval) };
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
        if (code.Trim().Length == 0 || code.StartsWith(AgentFixture.RefusedCodePrefix, StringComparison.OrdinalIgnoreCase))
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
        // Each job last ran half an interval ago, so they come due apart.
        SyncDetail Job(string key)
        {
            var (name, interval) = AgentFixture.Job(key);
            return new(name, Format(now - interval / 2), Format(now + interval / 2));
        }
        return new DashboardInfo(AgentFixture.Configuration(), AgentFixture.SyncStatus,
            new SyncHistory(Job("configSync"), Job("menuSync"), Job("item86Sync"), Job("logSync")));
    }
}
