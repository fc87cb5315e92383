// Cross-origin rules for the Pos Tovanel Agent console. The console's page
// opens the event hub itself, cross-origin and with credentials, so the hub
// must admit the console's origins by name (a wildcard is refused with
// credentials) and answer preflight requests for the hub client's headers.
// CORS does not cover WebSockets, and SignalR accepts a WebSocket without
// negotiation, so WebSocket upgrades are held to the same origins: otherwise
// any web site that the operator opens could listen to the hub.
using Microsoft.AspNetCore.Builder;
using Microsoft.Extensions.DependencyInjection;

public static class TovanelConsoleCors
{
    public const string PolicyName = "TovanelConsole";

    // The origin of the console's own window: on Linux, and on Windows.
    public const string WindowOrigin = "tovanel://localhost";
    public const string WindowsWindowOrigin = "http://tovanel.localhost";

    // The headers the hub client sends on negotiation, polls and sends.
    public static readonly string[] HubHeaders =
        ["X-Requested-With", "X-SignalR-User-Agent", "Accept", "Content-Type"];

    public static IServiceCollection AddTovanelConsoleCors(
        this IServiceCollection services, params string[] consoleOrigins)
    {
        services.Configure<WebSocketOptions>(options =>
        {
            foreach (var origin in consoleOrigins) options.AllowedOrigins.Add(origin);
        });
        return services.AddCors(options => options.AddPolicy(PolicyName, policy => policy
            .WithOrigins(consoleOrigins)
            .AllowCredentials()
            .WithHeaders(HubHeaders)
            .WithMethods("GET", "POST", "DELETE")));
    }
}
