/*
 * Lists the generators of an InterBase-kind database, or the sequences of an Oracle one, with
 * their current values. It can set the marked ones to a value and export the list as "name;value"
 * lines. LoadGenerators and SetGenerators do their server work inside BlockingWork::run, whose
 * progress and cancel flag they check per row; results reach m_rows only after run returns.
 * LoadGenerators sets m_kind, which every later statement depends on, so loading comes first. Each
 * row keeps the name as shown and the catalogue's own spelling, and values are read by the latter.
 */
#include "tables/GeneratorList.h"

#include "common/Error.h"
#include "common/Windows1252.h"
#include "console/BlockingWork.h"
#include "console/IdentifierQuoting.h"
#include "db/SqlConnection.h"
#include "db/SqlFilters.h"
#include "db/SqlQuery.h"
#include "models/DisplayLocale.h"

#include <QCoreApplication>
#include <algorithm>
#include <QSaveFile>
#include <QVariant>

namespace {

// Texts of these free helpers are translated in the "GeneratorList" context.
QString tr(const char *text)
{
    return QCoreApplication::translate("GeneratorList", text);
}

// A whole number from a value of any numeric form the backends deliver:
// integers, exact decimal texts ("1200", "1200.0000" from an Oracle NUMBER)
// and doubles. Throws when the value is none.
qint64 wholeNumber(const QVariant &value)
{
    bool ok = false;
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        return value.toLongLong();
    case QMetaType::QString: {
        QString text = value.toString().trimmed();
        // "1200.0000" has only zeros after its point and becomes 1200; "12.5" throws at once;
        // "abc" fails toLongLong and reaches the final throw.
        const qsizetype point = text.indexOf(u'.');
        if (point >= 0) {
            for (qsizetype i = point + 1; i < text.size(); ++i) {
                if (text[i] != u'0')
                    throw QuendraError(tr("Der Wert %1 ist keine ganze Zahl.").arg(value.toString()));
            }
            text.truncate(point);
        }
        const qint64 number = text.toLongLong(&ok);
        if (ok)
            return number;
        break;
    }
    default: {
        const double number = value.toDouble(&ok);
        // The bound keeps the cast within qint64's range of about ±9.22e18; larger doubles and
        // NaN, which fails both comparisons, throw.
        if (ok && number >= -9.2e18 && number <= 9.2e18)
            return qint64(number);
        break;
    }
    }
    throw QuendraError(tr("Der Wert %1 ist keine ganze Zahl.").arg(value.toString()));
}

// Runs a query and reads the first row's field `field` as a whole number.
qint64 queryWholeNumber(SqlConnection &connection, const QString &statement, const QString &field)
{
    SqlQuery query(connection);
    query.setParamCheck(false);
    query.setSql(statement);
    query.open();
    const int column = query.fieldIndex(field);
    // An empty result or a missing field is an error, never 0.
    if (query.eof() || column < 0)
        throw QuendraError(tr("Die Abfrage lieferte keinen Wert."));
    const qint64 value = wholeNumber(query.value(column));
    query.close();
    return value;
}

void execute(SqlConnection &connection, const QString &statement)
{
    SqlQuery query(connection);
    query.setParamCheck(false);
    query.setSql(statement);
    query.execSql();
}

} // namespace

GeneratorList::GeneratorList(SqlConnection &connection) : m_connection(connection) {}

bool GeneratorList::KindHasGenerators(DatabaseKind kind)
{
    return kind == dkInterbase || kind == dkOracle;
}

void GeneratorList::clear()
{
    m_rows.clear();
}

GeneratorList::LoadResult GeneratorList::LoadGenerators(DatabaseKind kind)
{
    return LoadGenerators(kind, BlockingWork::direct());
}

GeneratorList::LoadResult GeneratorList::LoadGenerators(DatabaseKind kind, BlockingWork &work)
{
    m_rows.clear();
    // Fixed here for the list: shownName, valueTextOf and setOne all choose their statements by
    // m_kind.
    m_kind = ResolveDatabaseKind(kind);
    // Oracle lists only the user's own sequences; InterBase leaves out system generators and
    // counts a null flag as a user generator.
    const QString listStatement =
        m_kind == dkOracle ? QStringLiteral("Select sequence_name GenName From user_sequences")
                           : QStringLiteral("select RDB$Generator_Name GenName from RDB$GENERATORS "
                                            "where (RDB$System_FLAG = 0 or RDB$System_FLAG is null)");
    // Collected locally: m_rows was cleared above, so an error from the list query leaves the list
    // empty.
    QList<GeneratorRow> rows;
    LoadResult result;
    // Runs on the worker's thread: only `rows` and `result` are touched.
    work.run(m_connection, [&] {
        work.showProgress(loadingText());
        {
            SqlQuery query(m_connection);
            query.setParamCheck(false);
            query.setSql(listStatement);
            query.open();
            const int column = query.fieldIndex(QStringLiteral("GenName"));
            if (column < 0)
                throw QuendraError(tr("Die Generatorliste hat kein Feld GenName."));
            for (; !query.eof(); query.next()) {
                const QString catalogueName = query.value(column).toString();
                // Each row starts unmarked and without a value; the loop below reads the values.
                rows.append({false, shownName(catalogueName), QString(), catalogueName});
            }
            query.close();
        }
        result.total = int(rows.size());
        for (GeneratorRow &row : rows) {
            // The count is 1-based: the third row shows "3 von N".
            work.showProgress(tr("Ermittle Generatoren: %1 von %2").arg(result.loaded + 1).arg(result.total));
            if (work.cancelled()) {
                result.stopped = true;
                return;
            }
            try {
                row.valueText = valueTextOf(row);
            } catch (const std::exception &) {
                // A read the user stopped says nothing about the value.
                if (work.cancelled()) {
                    result.stopped = true;
                    return;
                }
                // A value that cannot be read shows 0; the list goes on.
                row.valueText = QStringLiteral("0");
            }
            ++result.loaded;
        }
    });
    // Rows are read in order, so the first `loaded` rows have values; stopping at the 4th of 10
    // keeps 3 rows.
    rows.resize(result.loaded);
    m_rows = rows;
    return result;
}

QString GeneratorList::shownName(const QString &catalogueName) const
{
    // Firebird's catalogue holds names in a fixed-width CHAR column; Oracle's
    // in a VARCHAR2 column, whose blanks would be the name's own.
    if (m_kind == dkOracle)
        return catalogueName;
    QString name = catalogueName;
    // The fixed-width column pads with blanks: "GEN_A   " is shown as "GEN_A".
    while (name.endsWith(u' '))
        name.chop(1);
    return name;
}

QString GeneratorList::valueTextOf(const GeneratorRow &row) const
{
    // The catalogue is asked with its own spelling of the name.
    SqlQuery query(m_connection);
    query.setParamCheck(false);
    if (m_kind == dkOracle) {
        // Oracle's query also delivers Cache_size, which turns the text into a range below.
        query.setSql(QStringLiteral("select Last_number GenValue, Cache_size from user_sequences where ")
                     + EqualsFilter(QStringLiteral("SEQUENCE_NAME"), row.catalogueName));
    } else {
        // GEN_ID with step 0 reads the value without moving it; the name filter returns a row only
        // for an existing generator.
        query.setSql(QStringLiteral("select GEN_ID(") + identifier(row.catalogueName)
                     + QStringLiteral(",0) GenValue from RDB$GENERATORS where ")
                     + EqualsFilter(QStringLiteral("RDB$Generator_Name"), row.catalogueName));
    }
    query.open();
    const int valueColumn = query.fieldIndex(QStringLiteral("GenValue"));
    if (query.eof() || valueColumn < 0)
        throw QuendraError(tr("Der Generator %1 wurde nicht gefunden.").arg(row.name));
    // Generators hold 64-bit values; they are read as such.
    const qint64 value = wholeNumber(query.value(valueColumn));
    // The InterBase query has no Cache_size field, so the index is negative there.
    const int cacheColumn = query.fieldIndex(QStringLiteral("Cache_size"));
    QString text;
    if (cacheColumn >= 0) {
        const qint64 cache = wholeNumber(query.value(cacheColumn));
        // Last_number 1200 with a cache of 20 gives FormatValue(1180) + " ~ " + FormatValue(1200).
        text = FormatValue(value - cache) + QStringLiteral(" ~ ") + FormatValue(value);
    } else {
        text = FormatValue(value);
    }
    query.close();
    return text;
}

QString GeneratorList::identifier(const QString &name) const
{
    // Unquoted names are folded to capitals by both servers: a name the
    // catalogue holds in another form only reaches its generator quoted.
    // Blanks at the end pad the catalogue's fixed-width column.
    QString trimmed = name;
    while (trimmed.endsWith(u' '))
        trimmed.chop(1);
    // The name is quoted in double quotes, so lower-case or mixed spellings keep their form.
    return IdentifierQuoting(IdentifierQuoting::DoubleQuotes).quote(trimmed);
}

void GeneratorList::setMarked(int row, bool marked)
{
    // Indexes outside the list are ignored.
    if (row >= 0 && row < m_rows.size())
        m_rows[row].marked = marked;
}

bool GeneratorList::markByName(const QString &name)
{
    bool found = false;
    for (GeneratorRow &row : m_rows) {
        // Both sides are trimmed; every row with the name is marked, and the result tells whether
        // any was.
        if (row.name.trimmed() == name.trimmed()) {
            row.marked = true;
            found = true;
        }
    }
    return found;
}

std::optional<GeneratorList::SetResult> GeneratorList::SetGenerators(int value, int focusedRow)
{
    return SetGenerators(value, focusedRow, BlockingWork::direct());
}

std::optional<GeneratorList::SetResult> GeneratorList::SetGenerators(int value, int focusedRow, BlockingWork &work)
{
    // An empty list returns nothing, and no server work runs.
    if (m_rows.isEmpty())
        return std::nullopt;
    const bool anyMarked = std::any_of(m_rows.cbegin(), m_rows.cend(), [](const GeneratorRow &row) { return row.marked; });
    // When nothing is marked, the focused row stands in for this call only and is unmarked again
    // after the run.
    const bool focusMarkedHere = !anyMarked && focusedRow >= 0 && focusedRow < m_rows.size();
    if (focusMarkedHere)
        m_rows[focusedRow].marked = true;

    QList<int> marked;
    for (int r = 0; r < m_rows.size(); ++r) {
        if (m_rows[r].marked)
            marked.append(r);
    }
    SetResult result;
    result.total = int(marked.size());
    QList<int> setRows;
    QString errors;
    // Runs on the worker's thread: the rows are only read there.
    work.run(m_connection, [&] {
        for (int r : marked) {
            // The trimmed name is used both for the statement and for the messages.
            const QString name = m_rows[r].name.trimmed();
            work.showProgress(tr("Generator %1 von %2: %3").arg(result.done + 1).arg(result.total).arg(name));
            if (work.cancelled()) {
                result.stopped = true;
                return;
            }
            try {
                setOne(name, value, work);
                setRows.append(r);
                result.set.append(name);
            } catch (const std::exception &) {
                // The statement the user stopped is no failure of the generator.
                if (work.cancelled()) {
                    result.stopped = true;
                    return;
                }
                // Each failure gets its own line, ended by a CR.
                errors += name + tr(" konnte nicht gesetzt werden") + QChar(u'\r');
                result.failed.append(name);
            }
            ++result.done;
        }
    });
    // Only rows set without error show the new value, as a plain number.
    for (int r : setRows)
        m_rows[r].valueText = QString::number(value);
    if (focusMarkedHere)
        m_rows[focusedRow].marked = false;

    // Only failed generators make ok false; a stop alone keeps ok true, and setMessage handles the
    // stop.
    result.ok = errors.isEmpty();
    result.message = setMessage(value, result, errors);
    return result;
}

QString GeneratorList::setMessage(int value, const SetResult &result, const QString &errors) const
{
    // A stop after 2 of 5 gives "Abgebrochen nach 2 von 5 Generatoren.", then the names that were
    // set and any errors.
    if (!result.stopped)
        return result.ok ? setSucceededText(value) : setFailedText(errors);
    QString text = stoppedText(result.done, result.total) + QChar(u'\r');
    if (result.set.isEmpty())
        text += tr("Kein Generator wurde gesetzt.");
    else
        text += tr("Auf %1 gesetzt: %2").arg(QString::number(value), result.set.join(QStringLiteral(", ")));
    if (!errors.isEmpty())
        text += QChar(u'\r') + setFailedText(errors);
    return text;
}

void GeneratorList::setOne(const QString &name, int value, const BlockingWork &work)
{
    const QString quoted = identifier(name);
    if (m_kind == dkOracle)
        setOracleSequence(quoted, value, work);
    else
        execute(m_connection, QStringLiteral("set generator ") + quoted + QStringLiteral(" to ") + QString::number(value));
}

void GeneratorList::setOracleSequence(const QString &identifier, int value, const BlockingWork &work)
{
    // A sequence cannot be set directly: take one value, move the increment so
    // that the next value is exactly `value`, take it, and put the increment
    // back to 1 whatever happened in between.
    const QString nextValue = QStringLiteral("select ") + identifier + QStringLiteral(".nextval CurVal from dual");
    // The value taken is the step's starting point: with current 50 and value 1000 the increment
    // becomes 950, so the next nextval is 1000.
    const qint64 current = queryWholeNumber(m_connection, nextValue, QStringLiteral("CurVal"));
    // A failure of either step is kept and rethrown only after the increment has been restored.
    std::exception_ptr failure;
    try {
        execute(m_connection, QStringLiteral("alter sequence ") + identifier + QStringLiteral(" increment by ")
                                  + QString::number(qint64(value) - current));
        queryWholeNumber(m_connection, nextValue, QStringLiteral("CurVal"));
    } catch (...) {
        failure = std::current_exception();
    }
    const QString restore = QStringLiteral("alter sequence ") + identifier + QStringLiteral(" increment by 1");
    try {
        execute(m_connection, restore);
    } catch (const std::exception &) {
        // A stop that reached the server during this very statement must not
        // leave the sequence counting in the moved steps: once more.
        if (!work.cancelled())
            throw;
        // An error of this second try reaches the caller.
        execute(m_connection, restore);
    }
    if (failure)
        std::rethrow_exception(failure);
}

// An empty order exports the stored order; otherwise rows follow the given order, indexes outside
// the list are skipped and repeated ones are written again.
QStringList GeneratorList::ExportLines(const QList<int> &rowOrder) const
{
    QStringList lines;
    lines.reserve(m_rows.size());
    const auto lineOf = [](const GeneratorRow &row) { return row.name + u';' + row.valueText; };
    if (rowOrder.isEmpty()) {
        for (const GeneratorRow &row : m_rows)
            lines.append(lineOf(row));
        return lines;
    }
    for (int r : rowOrder) {
        if (r >= 0 && r < m_rows.size())
            lines.append(lineOf(m_rows[r]));
    }
    return lines;
}

void GeneratorList::ExportToFile(const QString &path, const QList<int> &rowOrder) const
{
    QByteArray bytes;
    for (const QString &line : ExportLines(rowOrder)) {
        // encodeOrThrow throws for characters outside Windows-1252; all bytes are built before the
        // file is opened, so the file stays untouched then.
        bytes += Windows1252::encodeOrThrow(line);
        bytes += "\r\n";
    }
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves the old file in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw QuendraError(tr("Die Datei %1 konnte nicht geschrieben werden: %2").arg(path, file.errorString()));
}

QString GeneratorList::FormatValue(qint64 value)
{
    // Formatted by DisplayLocale, so the value may carry digit grouping.
    return DisplayLocale().toString(value);
}

QString GeneratorList::setSucceededText(int value)
{
    return tr("Die ausgewählten Generatoren wurden auf %1 gesetzt.").arg(QString::number(value));
}

QString GeneratorList::setFailedText(const QString &errors)
{
    return tr("Folgende Fehler sind aufgetreten: ") + QChar(u'\r') + errors;
}

QString GeneratorList::stoppedText(int done, int total)
{
    return tr("Abgebrochen nach %1 von %2 Generatoren.").arg(done).arg(total);
}

QString GeneratorList::loadingText()
{
    return tr("Ermittle Generatoren");
}

QString GeneratorList::exportDoneText()
{
    return tr("Das Exportieren ist abgeschlossen.");
}

// ExportToFile overwrites without asking; this question is for the caller to ask first.
QString GeneratorList::overwriteQuestion(const QString &path)
{
    return tr("Die Datei %1 existiert bereits. Soll sie überschrieben werden?").arg(path);
}
