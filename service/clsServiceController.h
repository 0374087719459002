#pragma once

// The service host: registration data, installation as a systemd unit, and
// the connection of the running program to its control. Control requests
// arrive as signals (SIGTERM and SIGINT stop, SIGUSR1 pauses, SIGUSR2
// continues) and are raised as events on the Qt event loop, never inside the
// signal handler. Readiness and status go to systemd over NOTIFY_SOCKET.

#include <atomic>
#include <functional>
#include <memory>
#include <string>

class QSocketNotifier;

namespace cronsage {

class clsServiceController {
public:
    clsServiceController();
    virtual ~clsServiceController();
    clsServiceController(const clsServiceController&) = delete;
    clsServiceController& operator=(const clsServiceController&) = delete;

    // Registration data. The further text and numeric settings are kept for
    // the host and never read back.
    void SetServiceName(std::string name) { serviceName_ = std::move(name); }
    void SetDisplayName(std::string name) { displayName_ = std::move(name); }
    void SetDescription(std::string text) { description_ = std::move(text); }
    void SetAccount(std::string account) { account_ = std::move(account); }
    void SetDependencies(std::string text) { dependencies_ = std::move(text); }
    void SetStartOption(int value) { startOption_ = value; }
    void SetInstallFlag(bool enable) { installFlag_ = enable; }
    bool InstallFlag() const { return installFlag_; }

    // Where the unit file goes. Empty: systemd's folder for this user (the
    // system units as root). Set: that folder only, and systemctl is not run.
    void SetUnitDirectory(std::string dir) { unitDirectory_ = std::move(dir); }
    // The program the unit starts.
    void SetProgramPath(std::string path) { programPath_ = std::move(path); }

    // Both report on standard error; false when the unit file could not be
    // written or removed.
    virtual bool Install();
    virtual bool Uninstall();

    // Connects the running program to its control: from here on the control
    // signals raise the events below.
    bool StartService();
    // Tells systemd (when it started us) that the start sequence is done.
    void NotifyReady();
    void NotifyStatus(const std::string& status);
    void NotifyStopping();
    // The reason a start failed, as the status the starter reads (systemd
    // shows it too): the log may be on a full disk.
    static void NotifyFailure(const std::string& description);

    // The stop or pause signal (its number) that has arrived and not yet been
    // handled, 0 when none. Set inside the signal handler, before the event
    // loop sees the request, so a script that keeps the loop busy can poll it
    // and end its run; cleared once a pause has been handled.
    static const std::atomic<int>& PendingRequest();

    std::function<void()> OnStopService;
    std::function<bool()> OnPauseService;
    std::function<bool()> OnContinueService;

    std::string UnitFilePath() const;

private:
    bool SystemUnit() const;
    bool UseSystemctl() const;
    void Dispatch();

    std::string serviceName_;
    std::string displayName_;
    std::string description_;
    std::string account_;
    std::string dependencies_;
    int startOption_ = 0;
    bool installFlag_ = false;
    std::string unitDirectory_;
    std::string programPath_;
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace cronsage
