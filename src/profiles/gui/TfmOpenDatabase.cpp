/*
 * ChooseDatabase builds a TfmOpenDatabase, fills its list from a profile ini and decides by the
 * row count. With no row it returns nothing. With exactly one row it prepares that profile at
 * once, without showing the window. With more rows it runs the dialog modally. Open is the single
 * action of the button and of activating a row: it rebuilds the profile row from the item's two
 * columns, asks DatabaseOpener to prepare it, shows any QuendraError in a box, and accepts only a
 * visible window. The caller then reads prepared().
 */
#include "profiles/gui/TfmOpenDatabase.h"

#include "common/ApplicationTitle.h"
#include "common/Error.h"
#include "profiles/DatabaseOpener.h"
#include "ui/ShowMsg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

namespace {

// The type column holds the profile's suffix and stays hidden; Open reads both columns back to
// rebuild the row.
enum Column { ColName = 0, ColType = 1 };

} // namespace

std::optional<PreparedConnection> ChooseDatabase(SqlConnection &connection, const QString &iniFilePath,
                                                 QWidget *parent)
{
    // The unique_ptr deletes the dialog on every return, also when fill throws on a broken profile
    // file.
    auto window = std::make_unique<TfmOpenDatabase>(connection, parent);
    const int rows = window->fill(iniFilePath);
    // With no rows, fill has already shown the no-profiles error.
    if (rows == 0)
        return std::nullopt;
    if (rows == 1) {
        // fill made the only row current. The window is hidden, so Open does not accept; a failed
        // prepare leaves prepared() empty.
        window->Open();
        return window->prepared();
    }
    if (window->exec() != QDialog::Accepted)
        return std::nullopt;
    return window->prepared();
}

TfmOpenDatabase::TfmOpenDatabase(SqlConnection &connection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_connection(connection)
{
    setWindowTitle(tr("Datenbank öffnen"));

    laSelectDB = new QLabel(tr("Bitte wählen Sie die Datenbank aus"), this);
    laSelectDB->setObjectName(QStringLiteral("laSelectDB"));
    laSelectDB->setWordWrap(true);

    tlDatabasenames = new QTreeWidget(this);
    tlDatabasenames->setObjectName(QStringLiteral("tlDatabasenames"));
    tlDatabasenames->setColumnCount(2);
    tlDatabasenames->setHeaderHidden(true);
    tlDatabasenames->setRootIsDecorated(false);
    tlDatabasenames->setSortingEnabled(false);
    tlDatabasenames->setColumnHidden(ColType, true);
    tlDatabasenames->setEditTriggers(QAbstractItemView::NoEditTriggers);

    sbOpen = new QPushButton(tr("&Öffnen"), this);
    sbOpen->setObjectName(QStringLiteral("sbOpen"));
    sbCancel = new QPushButton(tr("&Abbrechen"), this);
    sbCancel->setObjectName(QStringLiteral("sbCancel"));
    for (QPushButton *button : {sbOpen, sbCancel}) {
        button->setFlat(true);
        // Enter in the list is the list's own (activated); no default button.
        button->setAutoDefault(false);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(sbOpen);
    buttons->addStretch();
    buttons->addWidget(sbCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(laSelectDB);
    layout->addWidget(tlDatabasenames, 1);
    layout->addLayout(buttons);

    connect(sbOpen, &QPushButton::clicked, this, [this] { Open(); });
    connect(sbCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tlDatabasenames, &QTreeWidget::activated, this, [this] { Open(); });

    // Only a starting size; fill sets the height again for the number of rows it loads.
    setFixedSize(224, 248);
}

int TfmOpenDatabase::fill(const QString &iniFilePath)
{
    tlDatabasenames->clear();
    const QString title = ApplicationTitle();
    // An empty application title keeps the translated caption set in the constructor.
    if (!title.isEmpty())
        setWindowTitle(title);

    m_profiles.load(iniFilePath);
    if (m_profiles.rows().empty())
        ShowMsg(ProfileChoiceList::noProfilesText(), MsgKind::Error);
    for (const ProfileChoiceList::Row &row : m_profiles.rows())
        new QTreeWidgetItem(tlDatabasenames, {row.name, row.suffix});

    // The width stays as it is; only the height follows the row count.
    setFixedSize(width(), heightForRows(rowCount()));
    if (rowCount() > 0)
        tlDatabasenames->setCurrentItem(tlDatabasenames->topLevelItem(0));
    return rowCount();
}

int TfmOpenDatabase::rowCount() const
{
    return tlDatabasenames->topLevelItemCount();
}

int TfmOpenDatabase::heightForRows(int rows)
{
    // Rows are clamped to 7..20: 3 rows give 7*17+100 = 219 pixels, 12 give 304, and 30 give 440.
    return qBound(7, rows, 20) * 17 + 100;
}

bool TfmOpenDatabase::Open()
{
    const QTreeWidgetItem *item = tlDatabasenames->currentItem();
    if (!item)
        return false;
    // The row is rebuilt from the item's texts because nothing else is stored per item.
    const ProfileChoiceList::Row row{item->text(ColName), item->text(ColType)};
    // Reset first, so a failed or empty prepare leaves nothing from an earlier attempt in
    // prepared().
    m_prepared.reset();
    try {
        m_prepared = DatabaseOpener(m_connection).prepareProfile(m_profiles, row);
    } catch (const QuendraError &error) {
        ShowMsg(error.message(), MsgKind::Error);
        return false;
    }
    // prepareProfile may return nothing without throwing; the window then stays open.
    if (!m_prepared)
        return false;
    // Hidden when ChooseDatabase calls Open for a single profile, so the dialog is not accepted
    // before exec.
    if (isVisible())
        accept();
    return true;
}
