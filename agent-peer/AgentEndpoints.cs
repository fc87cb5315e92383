// The Agent service's REST interface as the console calls it: the actions
// under /api and `version` at the root. Errors are ApiError records.
namespace AgentPeer;

public static class AgentEndpoints
{
    private static readonly Dictionary<string, string> Exports = new()
    {
        ["exportLog"] = "logSync",
        ["exportMenu"] = "menuSync",
        ["exportItem86"] = "item86Sync",
    };

    public static void MapAgentEndpoints(this WebApplication app, AgentState state)
    {
        app.MapGet("/version", () => Results.Ok(new VersionInfo(AgentState.Version)));

        var actions = app.MapGroup("/api/actions");
        actions.MapPost("/login", () => Registered(state, () => Results.Ok(state.Record)));
        actions.MapGet("/newConfig", () => Registered(state, () => Results.Ok(state.Record)));
        actions.MapPost("/testPosConnectivity",
            () => Registered(state, () => Results.Ok(new Connectivity(true, ""))));
        actions.MapPost("/logout", () => Registered(state, () =>
        {
            state.Logout();
            return Results.Ok(new { });
        }));
        foreach (var (path, job) in Exports)
            actions.MapPost("/" + path, () => Registered(state, () => Results.Ok(state.RunJob(job))));
        // The route value arrives decoded; the code is one path segment.
        actions.MapPost("/register/{code}", (string code) =>
            state.Register(code) is { } refused ? Results.BadRequest(refused) : Results.Ok(new { }));
    }

    private static IResult Registered(AgentState state, Func<IResult> run) =>
        state.Registered ? run() : Results.Json(AgentState.NotRegistered, statusCode: StatusCodes.Status401Unauthorized);
}
