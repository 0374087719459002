#pragma once

// The operation list's run columns after the five of the layout: Next Run,
// Last Run and Last Result. Fills them from the listed schedules and the run
// history; once a minute only the rows whose shown Next Run has passed are
// written again (a queue in due order, so an idle minute costs the same
// whatever the count); keeps their widths in the user's settings (not the
// database's settings row, so backups do not change).

#include "operations/modOperationStore.h"
#include "shared/modRunHistory.h"
#include "shared/modSchedule.h"

#include <QObject>
#include <QString>
#include <QTimeZone>
#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class QSettings;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace cronsage {

class Clock;
class clsDBConnection;

class clsRunColumns : public QObject {
    Q_OBJECT

public:
    static constexpr int kFirstColumn = 5;
    static constexpr int kNextRunColumn = 5;
    static constexpr int kLastRunColumn = 6;
    static constexpr int kLastResultColumn = 7;
    // Next Run and Last Run keep their moment here, so they sort by time
    // whatever the locale's form of their text.
    static constexpr int kMomentRole = Qt::UserRole + 2;

    // clock null: the machine's. userSettingsFile empty: the user's Qt
    // settings of Cronsage.
    clsRunColumns(QTreeWidget& list, clsDBConnection& db, const Clock* clock,
                  std::string userSettingsFile, QObject* parent);

    // The schedules of the rows just listed (each row's item carries its ID).
    void SetRows(const std::vector<OperationListRow>& rows);
    // The three texts of each of the rows, in their order: for the items
    // before they enter the list, where a text costs no change notice.
    std::vector<std::array<QString, 3>> TextsOf(const std::vector<OperationListRow>& rows);
    // Writes the three cells of every row whose text changed.
    void Refresh();
    // Refreshes the rows of the operations whose run ended since the last
    // look (one look-up when none did).
    void RefreshIfRunsChanged();
    // The minute's look: the Next Run of each row whose shown moment has
    // passed (every cell again when the machine's zone changed).
    void Tick();
    // How many rows the last Tick looked at.
    std::size_t RowsLookedAt() const { return rowsLookedAt_; }
    // Ticks once a minute from now on.
    void Start();
    // The Last Result cell's mark (a coloured dot by RunLookOf) for the row
    // of item, from the runs read for its texts; and the moments of Next Run
    // and Last Run, by which they sort.
    void DecorateResult(QTreeWidgetItem& item) const;
    void RestoreWidths();
    void StoreWidths();

private:
    std::unique_ptr<QSettings> UserSettings() const;
    // The texts of a row; its Next Run moment joins the due queue.
    std::array<QString, 3> Texts(std::int64_t id, const QDateTime& now, const QTimeZone& zone,
                                 const std::map<std::int64_t, RunRecord>& last);
    void ClearDue(const QTimeZone& zone);
    void SetDue(std::int64_t id, const std::optional<QDateTime>& when);

    QTreeWidget& list_;
    clsDBConnection& db_;
    const Clock* clock_;
    std::string userSettingsFile_;
    std::map<std::int64_t, std::pair<ScheduleFields, bool>> schedules_;
    QTimer* timer_ = nullptr;
    std::int64_t newestRun_ = -1;
    // The tries the service waits to make, by operation: Next Run shows them.
    std::map<std::int64_t, QDateTime> retries_;
    void ReadRetries();
    // Rows by the moment their Next Run text goes stale, for the zone it was
    // written in; the items by ID, found again after the list was filled.
    std::multimap<QDateTime, std::int64_t> due_;
    std::unordered_map<std::int64_t, QDateTime> dueAt_;
    QByteArray dueZone_;
    std::unordered_map<std::int64_t, QTreeWidgetItem*> items_;
    bool itemsStale_ = true;
    std::size_t rowsLookedAt_ = 0;
    std::unordered_map<std::int64_t, int> looks_; // RunLook by ID, for rows that ran
    // The moments of Next Run and Last Run by ID, as last written.
    std::unordered_map<std::int64_t, std::array<QDateTime, 2>> moments_;
};

} // namespace cronsage
