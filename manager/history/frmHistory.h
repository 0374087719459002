#pragma once

// The runs of one operation, newest first: start, duration and outcome.

#include <QDialog>
#include <QTimeZone>
#include <cstdint>
#include <string>

class QTreeWidget;

namespace cronsage {

class clsDBConnection;

class frmHistory : public QDialog {
    Q_OBJECT

public:
    frmHistory(clsDBConnection& db, std::int64_t operationId, const std::string& name,
               const QTimeZone& zone = QTimeZone::systemTimeZone(), QWidget* parent = nullptr);

    QTreeWidget* lstRuns = nullptr;
};

} // namespace cronsage
