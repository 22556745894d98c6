/*
 * Keeps the process-wide list of module factories in a function-local static, so it exists before
 * any start-up registration uses it. Registering first drops any entry of the same name, compared
 * case-insensitively, then adds the new one at the front or the back; the names and entries are
 * read back in that order.
 */
#include "script/rtti_module.h"

#include "script/sys_functions.h"

#include <QStringList>

namespace {

std::vector<std::pair<QString, TfsRTTIModuleFactory>>& modules()
{
    // The core module heads the list from the start: every other module
    // declares its methods with the type names it registers.
    static std::vector<std::pair<QString, TfsRTTIModuleFactory>> list{
        {QStringLiteral("TfsSysFunctions"),
         [](TfsScript* script) { return std::make_unique<TfsSysFunctions>(script); }}};
    return list;
}

} // namespace

void RegisterRTTIModule(const QString& name, TfsRTTIModuleFactory factory, bool first)
{
    // Removing first means that registering an existing name again moves it rather than adding a
    // second entry.
    UnregisterRTTIModule(name);
    if (first)
        modules().insert(modules().begin(), {name, std::move(factory)});
    else
        modules().emplace_back(name, std::move(factory));
}

void UnregisterRTTIModule(const QString& name)
{
    auto& list = modules();
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->first.compare(name, Qt::CaseInsensitive) == 0) {
            list.erase(it);
            return;
        }
    }
}

QStringList RTTIModuleNames()
{
    QStringList names;
    for (const auto& m : modules())
        names << m.first;
    return names;
}

const std::vector<std::pair<QString, TfsRTTIModuleFactory>>& RTTIModules()
{
    return modules();
}
