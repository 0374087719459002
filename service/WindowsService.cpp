#include "service/WindowsService.h"

#include "base/modText.h"
#include "service/clsOperationList.h"
#include "service/clsServiceHost.h"
#include "service/modServiceLog.h"
#include "shared/MessageVocabulary.h"
#include "shared/clsDBConnection.h"
#include "shared/clsDBSettings.h"
#include "shared/modCommon.h"
#include "shared/modConfig.h"
#include "shared/modProcess.h"
#include "shared/modRunHistory.h"

#include <charconv>

namespace cronsage {

namespace {

// A message quoted in the log: one line, not endless.
std::string Quoted(const std::string& text) {
    constexpr size_t kMax = 120;
    std::string shown = text.size() > kMax ? text.substr(0, kMax) + "..." : text;
    return "\"" + shown + "\"";
}

} // namespace

std::optional<std::int32_t> OperationIdOf(const std::string& argument) {
    const std::string_view digits = Trimmed(argument);
    if (digits.empty()) return std::nullopt;
    const char* begin = digits.data();
    const char* end = digits.data() + digits.size();
    if (*begin == '+') ++begin;
    std::int32_t id = 0;
    auto [ptr, ec] = std::from_chars(begin, end, id);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return id;
}

WindowsService::WindowsService(std::string appFolder, const Clock& clock)
    : appFolder_(std::move(appFolder)), clock_(clock) {
    ServiceTimer.SetInterval(kTickMs);
    ServiceTimer.OnTicking = [this] { ProcessMessages(); };
    Controller.OnStopService = [this] { StopService(); };
    Controller.OnPauseService = [this] { return PauseService(); };
    Controller.OnContinueService = [this] { return ContinueService(); };

    operationHost_.post = [this](const std::string& message) {
        if (settings_) settings_->Message(kServiceReceiver, message);
    };
    operationHost_.language = [this] {
        return settings_ ? settings_->GetSetting("Language") : DbValue();
    };
    operationHost_.run = [this](std::int32_t id, const std::string& statement) {
        if (!host_) return;
        const QDateTime started = clock_.Now();
        host_->RunProcedure(statement, [&](const ScriptErrorInfo& outcome) {
            RecordRunOf(id, started, statement, outcome);
        });
    };
    operationHost_.log = [](const std::string& line) { LogInfo(line); };
}

WindowsService::~WindowsService() {
    ServiceTimer.SetEnabled(false);
    operations_.reset();
    host_.reset();
    settings_.reset();
    connection_.reset();
}

bool WindowsService::ManagerRunning() const {
    return CountProcesses(kManagerReceiver) > 0;
}

ServiceError WindowsService::InitializeService() {
    connection_ = std::make_unique<clsDBConnection>(appFolder_);
    if (!connection_->isOpen()) {
        const std::string why = connection_->lastErrorDescription();
        connection_.reset();
        return {errStartFailed, "The database " + DatabasePath(appFolder_) + " cannot be opened" +
                                    (why.empty() ? "" : ": " + why) + "."};
    }
    settings_ = std::make_unique<clsDBSettings>(*connection_);
    operations_ = std::make_unique<clsOperationList>(*connection_, operationHost_, clock_);
    Controller.StartService();
    host_ = std::make_unique<clsServiceHost>(*settings_);

    const auto load = operations_->LoadOperations(-1);
    if (!load.ok) {
        operations_.reset();
        host_.reset();
        settings_.reset();
        connection_.reset();
        return {errStartFailed, "The database " + DatabasePath(appFolder_) +
                                    " cannot be read: " + load.error + "."};
    }
    for (const auto& line : load.skipped)
        LogError(line);
    ServiceTimer.SetEnabled(true);

    int enabled = 0;
    for (const auto& op : operations_->Items())
        enabled += op->Enabled() ? 1 : 0;
    LogInfo("started: " + std::to_string(load.loaded) + " operations loaded, " +
            std::to_string(enabled) + " enabled");
    Controller.NotifyReady();
    return {};
}

void WindowsService::TerminateService() {
    if (!settings_) return;
    Controller.NotifyStopping();
    if (host_) host_->EndScript();
    operations_.reset(); // Clear, then release
    host_.reset();
    settings_.reset();
    connection_.reset();
    LogInfo("stopped");
    if (OnTerminated) OnTerminated();
}

void WindowsService::StopService() {
    ServiceTimer.SetEnabled(false);
    TerminateService();
}

bool WindowsService::PauseService() {
    if (!settings_) return false;
    operations_->Clear();
    if (host_) host_->EndScript();
    paused_ = true;
    if (ManagerRunning()) settings_->Message(kManagerReceiver, kMessageStatusPaused);
    Controller.NotifyStatus("Paused");
    LogInfo("paused");
    return true;
}

bool WindowsService::ContinueService() {
    if (!settings_) return false;
    host_->UpdateScript();
    paused_ = false;
    ReportLoad("continue", -1);
    if (ManagerRunning()) settings_->Message(kManagerReceiver, kMessageStatusResumed);
    Controller.NotifyStatus("Running");
    LogInfo("continued: " + std::to_string(operations_->Count()) + " operations loaded");
    return true;
}

void WindowsService::RecordRunOf(std::int32_t id, const QDateTime& started,
                                 const std::string& statement, const ScriptErrorInfo& outcome) {
    if (!connection_) return;
    const std::string why = RecordRun(
        *connection_, {id, started, clock_.Now(), outcome.number, outcome.description, statement});
    if (!why.empty())
        LogError("the run of operation " + std::to_string(id) + " was not recorded: " + why);
}

void WindowsService::ReportLoad(const char* occasion, std::int32_t id) {
    const auto load = operations_->LoadOperations(id);
    if (!load.ok)
        LogError(std::string(occasion) + ": " + load.error + "; the service keeps running");
    for (const auto& line : load.skipped)
        LogError(line);
}

void WindowsService::ProcessMessages() {
    if (!settings_) return;
    if (!settings_->MessageWaiting(kServiceReceiver)) return;
    for (const auto& text : settings_->MessageQueue(kServiceReceiver, 1)) {
        Dispatch(text);
        if (!settings_) return; // a handler stopped the service
    }
}

void WindowsService::Dispatch(const std::string& message) {
    std::string argument = message;
    const std::string verb = Lower(NextToken(argument, kVerbSeparator));
    const bool takesId =
        verb == kVerbUpdateOperation || verb == kVerbRemoveOperation || verb == kVerbStartOperation;
    std::optional<std::int32_t> id;
    if (takesId) {
        id = OperationIdOf(argument);
        if (!id) {
            LogError("ignored message " + Quoted(message) + ": not an operation ID");
            return;
        }
    }
    if (verb == kVerbUpdateOperation) {
        // A new operation is loaded at once, but a paused service arms nothing.
        if (operations_->Exists(*id) || !paused_) ReportLoad("update operation", *id);
        LogInfo("operation " + std::to_string(*id) +
                (operations_->Exists(*id) ? " reloaded" : " not loaded"));
    } else if (verb == kVerbRemoveOperation) {
        if (operations_->Exists(*id)) {
            operations_->Remove(*id);
            LogInfo("operation " + std::to_string(*id) + " removed");
        }
    } else if (verb == kVerbUpdateOperations) {
        if (paused_) {
            LogInfo("ignored " + Quoted(message) + " while paused");
            return;
        }
        ReportLoad("update operations", -1);
        LogInfo("all operations reloaded: " + std::to_string(operations_->Count()));
    } else if (verb == kVerbUpdateScript) {
        operations_->StopOperations();
        host_->UpdateScript();
        LogInfo("script reloaded");
    } else if (verb == kVerbStopOperations) {
        operations_->StopOperations();
    } else if (verb == kVerbStartOperation) {
        if (operations_->Exists(*id))
            operations_->StartOperation(*id);
        else
            LogInfo("ignored " + Quoted(message) + ": operation " + std::to_string(*id) +
                    " is not loaded");
    } else {
        LogInfo("ignored unknown message " + Quoted(message));
    }
}

} // namespace cronsage
