/*
 * Keeps the installers in one process-wide map, filled by add() and run by installAll() for the
 * given world.
 */
#include "casework/host/HostSetup.h"

#include <map>

namespace casework {
namespace {
std::map<std::string, HostSetup::Installer>& installers() {
    // Built on first use, so add() also works during static initialisation.
    static std::map<std::string, HostSetup::Installer> all;
    return all;
}
} // namespace

bool HostSetup::add(std::string name, Installer installer) {
    return installers().emplace(std::move(name), std::move(installer)).second;
}

std::vector<std::shared_ptr<void>> HostSetup::installAll(World& world) {
    std::vector<std::shared_ptr<void>> handles;
    for (auto& [name, install] : installers())
        handles.push_back(install(world));
    return handles;
}

} // namespace casework
