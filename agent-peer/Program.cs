// agent-peer: a real ASP.NET Core Agent service for the console's tests, on
// loopback. Prints "Agent peer at http://127.0.0.1:PORT/" each time its web
// server is ready; a restart keeps the port and the Agent's state.
using AgentPeer;

var (options, error) = PeerOptions.Parse(args);
if (options is null)
{
    Console.Error.WriteLine(error);
    Console.Error.WriteLine(PeerOptions.Usage);
    return 2;
}

var state = new AgentState();
var connections = new HubConnectionLog();
var lifecycle = new PeerLifecycle();
while (true)
{
    var app = PeerServer.Build(options, state, connections, lifecycle);
    try
    {
        await app.StartAsync();
    }
    catch (IOException e)
    {
        Console.Error.WriteLine($"cannot listen on 127.0.0.1:{options.Port}: {e.Message}");
        return 1;
    }
    // Later runs keep the port the first one was given.
    options = options with { Port = PeerServer.ListeningPort(app) };
    Console.WriteLine($"Agent peer at http://127.0.0.1:{options.Port}/");

    var command = await lifecycle.Next(app.Lifetime.ApplicationStopping);
    await app.StopAsync();
    await app.DisposeAsync();
    if (command is not PeerCommand.Restart restart) return 0;
    await Task.Delay(restart.DownMs);
    if (restart.Transports is { } transports) options = options with { Transports = transports };
}
