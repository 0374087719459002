/*
 * Fills three list columns, next run, last run and last result, and keeps them current. SetRows
 * must come first, since next runs are worked out from the schedules it stores; TextsOf or Refresh
 * then computes whole sets of rows, and later updates touch few. Tick follows the clock through
 * due_, a queue ordered by moment, while RefreshIfRunsChanged follows the run history through the
 * newest run ID seen. Texts is the shared step: besides returning the cells, it records the
 * moments, looks and queue entries that DecorateResult and Tick use.
 */
#include "manager/history/clsRunColumns.h"

#include "manager/modMomentText.h"
#include "operations/modRunColumns.h"
#include "shared/Clock.h"
#include "shared/modRunHistory.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QSettings>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>

namespace cronsage {

namespace {

constexpr int kRefreshMs = 60'000;
// In column order: the index is the column minus kFirstColumn.
const QString kWidthKeys[] = {QStringLiteral("list/NextRunWidth"),
                              QStringLiteral("list/LastRunWidth"),
                              QStringLiteral("list/LastResultWidth")};
constexpr int kDefaultWidth = 140; // px, until the user sizes them

} // namespace

// The timer is only prepared here and runs after Start. The list is held by reference, so it must
// outlive this object; a null clock means the system clock.
clsRunColumns::clsRunColumns(QTreeWidget& list, clsDBConnection& db, const Clock* clock,
                             std::string userSettingsFile, QObject* parent)
    : QObject(parent), list_(list), db_(db), clock_(clock),
      userSettingsFile_(std::move(userSettingsFile)) {
    timer_ = new QTimer(this);
    timer_->setInterval(kRefreshMs);
    connect(timer_, &QTimer::timeout, this, &clsRunColumns::Tick);
}

// Drops the item pointers, because the list's items may be replaced along with the rows; the next
// Tick or Refresh collects them again.
void clsRunColumns::SetRows(const std::vector<OperationListRow>& rows) {
    schedules_.clear();
    items_.clear();
    itemsStale_ = true;
    for (const OperationListRow& row : rows)
        schedules_[row.id] = {row.fields, row.runs};
}

// An id missing from last keeps its recorded last run and look, which lets callers pass a partial
// map of runs. Its last two texts come back empty, though, so such callers must not write those
// cells.
std::array<QString, 3> clsRunColumns::Texts(std::int64_t id, const QDateTime& now,
                                            const QTimeZone& zone,
                                            const std::map<std::int64_t, RunRecord>& last) {
    std::array<QString, 3> texts;
    const auto schedule = schedules_.find(id);
    if (schedule != schedules_.end()) {
        auto when = NextRunMoment(schedule->second.first, schedule->second.second, now, zone);
        // A failed run's next try comes first when it is sooner.
        const auto retry = retries_.find(id);
        // With the schedule at 12:00 and a retry at 10:05, the row shows 10:05 at 10:00 and goes
        // back to 12:00 at 10:06, when the retry is past.
        const bool retrying =
            retry != retries_.end() && retry->second >= now && (!when || retry->second < *when);
        if (retrying) when = retry->second;
        if (when)
            texts[0] =
                MomentText(*when, zone) + (retrying ? QStringLiteral(" (retry)") : QString());
        moments_[id][0] = when ? *when : QDateTime();
        SetDue(id, when);
    }
    const auto run = last.find(id);
    if (run != last.end()) {
        texts[1] = MomentText(run->second.started, zone);
        moments_[id][1] = run->second.started;
        texts[2] = QString::fromStdString(RunResultText(run->second));
        looks_[id] = static_cast<int>(RunLookOf(run->second));
    }
    return texts;
}

std::vector<std::array<QString, 3>>
clsRunColumns::TextsOf(const std::vector<OperationListRow>& rows) {
    const QDateTime now = (clock_ ? *clock_ : SystemClock::Instance()).Now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Read before the runs themselves: a run recorded between the two queries is then still new to
    // RefreshIfRunsChanged and not missed.
    newestRun_ = NewestRunId(db_);
    const auto last = LastRuns(db_);
    moments_.clear();
    ReadRetries();
    ClearDue(zone);
    std::vector<std::array<QString, 3>> texts;
    texts.reserve(rows.size());
    for (const OperationListRow& row : rows)
        texts.push_back(Texts(row.id, now, zone, last));
    return texts;
}

void clsRunColumns::Refresh() {
    // One now and one zone serve the whole pass, so that the rows are judged by the same instant.
    const QDateTime now = (clock_ ? *clock_ : SystemClock::Instance()).Now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    newestRun_ = NewestRunId(db_);
    const auto last = LastRuns(db_);
    moments_.clear();
    ReadRetries();
    ClearDue(zone);
    items_.clear();
    for (int i = 0; i < list_.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_.topLevelItem(i);
        const std::int64_t id = item->data(0, Qt::UserRole).toLongLong();
        items_[id] = item;
        const auto texts = Texts(id, now, zone, last);
        // Each text set is a change notice that looks up its row: only
        // the cells that changed.
        for (int c = 0; c < 3; ++c)
            if (item->text(kFirstColumn + c) != texts[c]) item->setText(kFirstColumn + c, texts[c]);
        DecorateResult(*item);
    }
    itemsStale_ = false;
}

void clsRunColumns::ReadRetries() {
    retries_.clear();
    for (const auto& [id, state] : ReadDueStates(db_))
        if (state.retryAt.isValid()) retries_.emplace(id, state.retryAt);
}

void clsRunColumns::ClearDue(const QTimeZone& zone) {
    due_.clear();
    dueAt_.clear();
    dueZone_ = zone.id();
}

void clsRunColumns::SetDue(std::int64_t id, const std::optional<QDateTime>& when) {
    // One place in the queue per row: its earlier one goes.
    if (const auto old = dueAt_.find(id); old != dueAt_.end()) {
        // Rows can share a moment, so the entry to remove is found by its id among the equal ones.
        auto [first, last] = due_.equal_range(old->second);
        for (auto at = first; at != last; ++at)
            if (at->second == id) {
                due_.erase(at);
                break;
            }
        dueAt_.erase(old);
    }
    if (!when) return;
    due_.emplace(*when, id);
    dueAt_.emplace(id, *when);
}

// Unless the time zone changed, this looks only at rows whose queued moment has passed, so a quiet
// minute costs little. A row due at 10:00:00 is left alone at exactly that time and renewed by the
// first tick after it.
void clsRunColumns::Tick() {
    const QDateTime now = (clock_ ? *clock_ : SystemClock::Instance()).Now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    rowsLookedAt_ = 0;
    if (zone.id() != dueZone_) { // every shown moment is in the old zone
        Refresh();
        rowsLookedAt_ = items_.size();
        return;
    }
    if (itemsStale_) {
        items_.clear();
        for (int i = 0; i < list_.topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = list_.topLevelItem(i);
            items_[item->data(0, Qt::UserRole).toLongLong()] = item;
        }
        itemsStale_ = false;
    }
    // An empty map makes Texts skip the run half: a passing moment changes the next run and not
    // the history, so the runs need not be queried.
    static const std::map<std::int64_t, RunRecord> kNoRuns;
    // The loop ends because a row queued again at a moment still before now is taken out below;
    // left in, it would come straight back.
    while (!due_.empty() && due_.begin()->first < now) {
        const std::int64_t id = due_.begin()->second;
        due_.erase(due_.begin());
        dueAt_.erase(id);
        ++rowsLookedAt_;
        const auto item = items_.find(id);
        if (item == items_.end()) continue;
        const QString text = Texts(id, now, zone, kNoRuns)[0];
        if (item->second->text(kNextRunColumn) != text) item->second->setText(kNextRunColumn, text);
        DecorateResult(*item->second);
        // The shown moment goes stale once it is past (a moment equal to now
        // is still the next); one already past needs no later look.
        if (const auto at = dueAt_.find(id); at != dueAt_.end() && at->second < now)
            SetDue(id, std::nullopt);
    }
}

// A negative ID gives no usable starting point, so everything is read. Otherwise one query tells
// whether there is anything to do: with 41 seen and 43 newest, the runs after 41 are read and just
// their rows rewritten.
void clsRunColumns::RefreshIfRunsChanged() {
    if (newestRun_ < 0) {
        Refresh();
        return;
    }
    const std::int64_t newest = NewestRunId(db_);
    if (newest == newestRun_) return;
    // Needs the old ID, so it must come before newestRun_ is advanced.
    const auto ran = LastRunsAfter(db_, newestRun_);
    newestRun_ = newest;
    if (ran.empty()) return;
    ReadRetries(); // the service keeps a retry before it records the failed try
    const QDateTime now = (clock_ ? *clock_ : SystemClock::Instance()).Now();
    const QTimeZone zone = QTimeZone::systemTimeZone();
    // Only the rows that ran: reading an item's ID costs no change notice.
    for (int i = 0; i < list_.topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list_.topLevelItem(i);
        const std::int64_t id = item->data(0, Qt::UserRole).toLongLong();
        if (ran.find(id) == ran.end()) continue;
        const auto texts = Texts(id, now, zone, ran);
        for (int c = 0; c < 3; ++c)
            if (item->text(kFirstColumn + c) != texts[c]) item->setText(kFirstColumn + c, texts[c]);
        DecorateResult(*item);
    }
}

namespace {

// A dot of the look's colour: green worked, red failed, amber missed; the
// text beside it says the same in words.
QIcon ResultDot(RunLook look, qreal ratio) {
    // Indexed by the numeric value of RunLook, so the order here must match that enum's.
    static const QColor colors[] = {QColor(0x2e, 0xa0, 0x43), QColor(0xd7, 0x3a, 0x31),
                                    QColor(0xe0, 0x9b, 0x16)};
    const int side = 16;
    // At a ratio of 2 the pixmap has 32 by 32 real pixels, while painting goes on in 16 by 16
    // logical ones; the circle spans 3 to 13 both ways.
    QPixmap dot(QSize(side, side) * ratio);
    dot.setDevicePixelRatio(ratio);
    dot.fill(Qt::transparent);
    QPainter painter(&dot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colors[static_cast<int>(look)]);
    painter.drawEllipse(QRectF(3, 3, 10, 10));
    return QIcon(dot);
}

} // namespace

// The cells' texts must be set before this call, as the tool tip copies the result text. Moments
// are compared first, because setting item data is a change notice too.
void clsRunColumns::DecorateResult(QTreeWidgetItem& item) const {
    const std::int64_t id = item.data(0, Qt::UserRole).toLongLong();
    if (const auto moments = moments_.find(id); moments != moments_.end()) {
        for (int c = 0; c < 2; ++c)
            if (item.data(kNextRunColumn + c, kMomentRole).toDateTime() != moments->second[c])
                item.setData(kNextRunColumn + c, kMomentRole, moments->second[c]);
    }
    const auto look = looks_.find(id);
    if (look == looks_.end()) {
        if (!item.icon(kLastResultColumn).isNull()) item.setIcon(kLastResultColumn, QIcon());
        return;
    }
    item.setIcon(kLastResultColumn,
                 ResultDot(static_cast<RunLook>(look->second), list_.devicePixelRatioF()));
    item.setToolTip(kLastResultColumn, item.text(kLastResultColumn));
}

void clsRunColumns::Start() {
    timer_->start();
}

std::unique_ptr<QSettings> clsRunColumns::UserSettings() const {
    if (!userSettingsFile_.empty())
        return std::make_unique<QSettings>(QString::fromStdString(userSettingsFile_),
                                           QSettings::IniFormat);
    return std::make_unique<QSettings>(QStringLiteral("Cronsage"), QStringLiteral("Cronsage"));
}

void clsRunColumns::RestoreWidths() {
    const auto user = UserSettings();
    // Without a width of the user's, a moment column fits the locale's form
    // of a wide moment (its text is as long as the locale makes it).
    const QString wide =
        MomentText(QDateTime(QDate(2026, 12, 28), QTime(23, 58, 58)), QTimeZone::systemTimeZone());
    // Text 150 px wide gives 174, which beats the default of 140; text of 100 px gives 124 and the
    // default stays.
    const int momentWidth = list_.fontMetrics().horizontalAdvance(wide) + 24;
    for (int column = kFirstColumn; column <= kLastResultColumn; ++column) {
        const int fallback = column == kNextRunColumn || column == kLastRunColumn
                                 ? std::max(kDefaultWidth, momentWidth)
                                 : kDefaultWidth;
        list_.setColumnWidth(
            column, std::max(0, user->value(kWidthKeys[column - kFirstColumn], fallback).toInt()));
    }
}

void clsRunColumns::StoreWidths() {
    // Destroying the settings object at the end of this method writes out the new widths.
    const auto user = UserSettings();
    for (int column = kFirstColumn; column <= kLastResultColumn; ++column)
        user->setValue(kWidthKeys[column - kFirstColumn], list_.columnWidth(column));
}

} // namespace cronsage
