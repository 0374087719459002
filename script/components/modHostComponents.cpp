/*
 * Fills a registry with the names scripts use to create objects, each paired with a factory that
 * makes a new object per call. The last argument of add() is true for the notice window alone.
 */
#include "script/components/modHostComponents.h"

#include "script/components/clsDictionary.h"
#include "script/components/clsFileSystemObject.h"
#include "script/components/clsPopupWindow.h"
#include "script/components/clsProcessLauncher.h"
#include "script/components/clsSoundPlayer.h"
#include "script/components/clsWebOpener.h"
#include "script/components/clsWshShell.h"

namespace cronsage {

namespace {

// Fits types whose constructor takes the ScriptHost; the lambda captures nothing, so it can
// outlive the registration.
template <class T> ComponentRegistry::Factory factoryOf() {
    return [](const ScriptHost& host) { return Ref<Dispatch>(new T(host)); };
}

} // namespace

void registerHostComponents(ComponentRegistry& registry) {
    // Only the notice is safe: the player reads files, the others start
    // programs.
    registry.add(u"DEVorad21.Window", factoryOf<clsPopupWindow>(), true);
    registry.add(u"VEVozod20.Player", factoryOf<clsSoundPlayer>(), false);
    registry.add(u"DEDaroz22.Process", factoryOf<clsProcessLauncher>(), false);
    registry.add(u"DEDaroz22.Internet", factoryOf<clsWebOpener>(), false);
    // clsFileSystemObject is built without a host, so factoryOf does not fit and it has its own
    // lambda.
    registry.add(
        u"Scripting.FileSystemObject",
        [](const ScriptHost&) { return Ref<Dispatch>(new clsFileSystemObject()); }, false);
    registry.add(u"WScript.Shell", factoryOf<clsWshShell>(), false);
}

void registerStandardComponents(ComponentRegistry& registry) {
    registerScriptingComponents(registry);
    registerHostComponents(registry);
}

} // namespace cronsage
