// Builds one run of the peer's web server on loopback: the Agent's REST
// interface, the event hub with its transports and the console's CORS
// policy, and the control endpoints.
using System.Net;
using Microsoft.AspNetCore.Hosting.Server;
using Microsoft.AspNetCore.Hosting.Server.Features;

namespace AgentPeer;

public static class PeerServer
{
    public static WebApplication Build(
        PeerOptions options, AgentState state, HubConnectionLog connections, PeerLifecycle lifecycle)
    {
        var builder = WebApplication.CreateBuilder(new WebApplicationOptions
        {
            ContentRootPath = AppContext.BaseDirectory,
        });
        builder.Logging.SetMinimumLevel(LogLevel.Warning);
        builder.WebHost.ConfigureKestrel(k => k.Listen(IPAddress.Loopback, options.Port));
        builder.Services.Configure<HostOptions>(h => h.ShutdownTimeout = TimeSpan.FromSeconds(5));
        builder.Services.ConfigureHttpJsonOptions(o => PeerJson.Apply(o.SerializerOptions));
        builder.Services.AddSignalR().AddJsonProtocol(o => PeerJson.Apply(o.PayloadSerializerOptions));
        builder.Services.AddSingleton(connections);

        // As the README tells Agent owners, with the origins from the command line.
        var consoleOrigins = options.Origins;
        builder.Services.AddTovanelConsoleCors(consoleOrigins);

        var app = builder.Build();
        app.UseCors();
        app.MapHub<EventsHub>("/events", hub => hub.Transports = options.Transports)
            .RequireCors(TovanelConsoleCors.PolicyName);

        app.MapAgentEndpoints(state);
        app.MapControlEndpoints(state, connections, lifecycle);
        return app;
    }

    // The port the started server listens on.
    public static int ListeningPort(WebApplication app)
    {
        var address = app.Services.GetRequiredService<IServer>().Features
            .Get<IServerAddressesFeature>()!.Addresses.First();
        return new Uri(address).Port;
    }
}
