#pragma once
// HostSetup: what a headless host (the player) installs in every World it creates, registered by the code
// that provides it, so that the host needs no edit when a simulated service is added. For example the
// services library registers an installer that creates its simulated advertising SDK and installs it
// with `world.setService<AdsSdk>(...)`.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace casework {

class World;

class HostSetup {
public:
    /// Installs something in `world` and returns what must stay alive as long as the world (may be null).
    using Installer = std::function<std::shared_ptr<void>(World& world)>;

    /// Adds an installer under a name; a name already registered keeps its first installer.
    static bool add(std::string name, Installer installer);
    /// Runs every installer, sorted by name (so the order never depends on link order). The caller keeps
    /// the returned handles until the world is gone.
    static std::vector<std::shared_ptr<void>> installAll(World& world);
};

} // namespace casework
