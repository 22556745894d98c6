// Library modules: each registers its types, constants, functions and classes
// into a script when the script loads its library.
#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TfsScript;

class TfsRTTIModule {
public:
    explicit TfsRTTIModule(TfsScript* script) : script_(script) {}
    virtual ~TfsRTTIModule() = default;

    TfsScript* Script() const { return script_; }

private:
    TfsScript* script_;
};

using TfsRTTIModuleFactory = std::function<std::unique_ptr<TfsRTTIModule>(TfsScript* script)>;

// The process-wide list of module classes, in loading order. Modules add
// themselves at start-up (the core function library first) and remove
// themselves at shutdown.
void RegisterRTTIModule(const QString& name, TfsRTTIModuleFactory factory, bool first = false);
void UnregisterRTTIModule(const QString& name);
QStringList RTTIModuleNames();
const std::vector<std::pair<QString, TfsRTTIModuleFactory>>& RTTIModules();
