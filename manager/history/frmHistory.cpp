/*
 * Shows the recorded runs of one operation in a dialog: a three-column table, a label for an empty
 * history and a Close button. The constructor does all the work, reading the history once and
 * turning each record into a row. Nothing is read again afterwards, so a run that ends while the
 * dialog is open appears only in a newly made one.
 */
#include "manager/history/frmHistory.h"

#include "manager/modMomentText.h"
#include "operations/modRunColumns.h"
#include "shared/modRunHistory.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace cronsage {

frmHistory::frmHistory(clsDBConnection& db, std::int64_t operationId, const std::string& name,
                       const QTimeZone& zone, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("frmHistory"));
    setWindowTitle(QStringLiteral("History of ") + QString::fromStdString(name));
    setMinimumSize(560, 320);

    lstRuns = new QTreeWidget(this);
    lstRuns->setObjectName(QStringLiteral("lstRuns"));
    lstRuns->setHeaderLabels(
        {QStringLiteral("Start"), QStringLiteral("Duration"), QStringLiteral("Outcome")});
    lstRuns->setRootIsDecorated(false);
    lstRuns->setUniformRowHeights(true);
    lstRuns->setSelectionMode(QAbstractItemView::SingleSelection);
    lstRuns->header()->setStretchLastSection(true);

    const auto runs = ReadRunHistory(db, operationId);
    QList<QTreeWidgetItem*> items;
    for (const RunRecord& run : runs) {
        auto* item = new QTreeWidgetItem(QStringList{MomentText(run.started, zone),
                                                     QString::fromStdString(RunDurationText(run)),
                                                     QString::fromStdString(RunResultText(run))});
        // The procedure has no column of its own; it shows as the tooltip of the Outcome cell,
        // column 2.
        item->setToolTip(2, QString::fromStdString(run.procedure));
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        items.append(item);
    }
    // The tree owns the items from here on. The columns are sized afterwards because their width
    // is measured from the rows present.
    lstRuns->addTopLevelItems(items);
    lstRuns->resizeColumnToContents(0);
    lstRuns->resizeColumnToContents(1);

    auto* empty = new QLabel(QStringLiteral("This operation has not run yet."), this);
    empty->setObjectName(QStringLiteral("lblEmpty"));
    // Only the label depends on the count; an empty table stays visible with its headers.
    empty->setVisible(runs.empty());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box reports it as rejected; without this connection the
    // button would do nothing.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(empty);
    layout->addWidget(lstRuns);
    layout->addWidget(buttons);
}

} // namespace cronsage
