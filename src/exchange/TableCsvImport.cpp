#include "exchange/TableCsvImport.h"

#include "common/Error.h"
#include "common/Windows1252.h"
#include "db/DbError.h"
#include "db/DbErrors.h"
#include "db/LobKind.h"
#include "db/ParamSetters.h"
#include "db/SqlQuery.h"
#include "db/TableNameResolver.h"
#include "exchange/CsvField.h"
#include "exchange/ImportCommitGroup.h"
#include "exchange/MultiRowInsert.h"
#include "exchange/TableCsvFormat.h"
#include "exchange/TransferFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cmath>
#include <memory>

namespace {

bool isIntegerType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftLargeint;
}

bool isExactDecimalType(TFieldType type)
{
    return type == ftBCD || type == ftFMTBcd || type == ftCurrency;
}

bool isDateTimeType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

bool isBinaryLob(TFieldType type)
{
    return type == ftBlob || type == ftOraBlob;
}

bool isCharacterLob(TFieldType type)
{
    return type == ftMemo || type == ftOraClob;
}

bool isBytesType(TFieldType type)
{
    return type == ftBytes || type == ftVarBytes;
}

// The log is a diagnostic text: a character of a server message that
// Windows-1252 has no byte for becomes "?" rather than losing the log.
QString loggable(const QString &text)
{
    QString result = text;
    for (QChar &c : result) {
        if (!Windows1252::canEncode(QStringView(&c, 1)))
            c = u'?';
    }
    return result;
}

QString refusalText(const QString &value, const ImportColumn &column, const char *why)
{
    return QCoreApplication::translate("TableCsvImport", "Der Wert „%1“ der Spalte %2 %3; der Satz wurde nicht importiert.")
        .arg(value, column.name, QCoreApplication::translate("TableCsvImport", why));
}

// "nan", "inf" and their kin: a double could hold them, no column should.
bool isSpecialNumber(const QString &value)
{
    QString text = value.trimmed().toLower();
    if (text.startsWith(u'+') || text.startsWith(u'-'))
        text.remove(0, 1);
    return text == QLatin1String("nan") || text == QLatin1String("inf") || text == QLatin1String("infinity");
}

// A whole number written with digits alone (and a sign).
bool isDigitsOnly(const QString &value)
{
    const QString text = value.trimmed();
    qsizetype i = text.startsWith(u'+') || text.startsWith(u'-') ? 1 : 0;
    if (i >= text.size())
        return false;
    for (; i < text.size(); ++i) {
        if (!text.at(i).isDigit() || text.at(i).unicode() > 0x7f)
            return false;
    }
    return true;
}

} // namespace

void BindImportValue(TParam &param, const ImportColumn &column, const QString &value, MemoBinding memoBinding)
{
    if (isSpecialNumber(value) && (isIntegerType(column.simplified) || column.simplified == ftFloat
                                   || isExactDecimalType(column.type)))
        throw ImportValueRefused(refusalText(value, column, "ist keine Zahl, die gespeichert werden kann"));
    // Decimal columns keep every digit: a NUMERIC(10,2) would otherwise be
    // read as an integer ("12,50" -> 0) or pass through a double.
    if (isExactDecimalType(column.type)) {
        QString decimal;
        if (!TableCsvFormat::GermanNumberToC(value, decimal))
            decimal = QStringLiteral("0");
        param.type = column.type;
        param.value = decimal;
        return;
    }
    if (isDateTimeType(column.type) && TableCsvFormat::HasMisshapenYear(value))
        throw ImportValueRefused(refusalText(value, column, "hat kein vierstelliges Jahr (TT.MM.JJJJ)"));
    if (column.type == ftTime) {
        // A time of day alone is written on day zero, which as a date and
        // time would be "no date": bind the time of day itself.
        const QDateTime moment = TableCsvFormat::ParseImportDate(value);
        param.type = ftTime;
        param.value = moment.isValid() ? QVariant(moment.time()) : QVariant();
        return;
    }
    if (isBytesType(column.type)) {
        // The file holds the bytes as Windows-1252 characters.
        param.type = column.type;
        param.value = Windows1252::encodeOrThrow(value);
        return;
    }
    const TFieldType type = column.simplified;
    if (isIntegerType(type)) {
        bool ok = false;
        const qint64 number = value.trimmed().toLongLong(&ok, 10);
        if (!ok && isDigitsOnly(value))
            throw ImportValueRefused(refusalText(value, column, "ist für eine ganze Zahl zu groß"));
        SetIntegerParam(param, ok ? number : 0);
    } else if (type == ftFloat) {
        QString cForm;
        const bool isNumber = TableCsvFormat::GermanNumberToC(value, cForm);
        bool ok = false;
        const double number = isNumber ? QLocale::c().toDouble(cForm, &ok) : 0.0;
        // Beyond the range of a double, or so small it would become 0.
        if (isNumber && (!ok || !std::isfinite(number)))
            throw ImportValueRefused(refusalText(value, column, "liegt außerhalb des Zahlenbereichs"));
        SetFloatParam(param, ok ? number : 0.0);
    } else if (isDateTimeType(type)) {
        SetTimestampParam(param, TableCsvFormat::ParseImportDate(value));
    } else if (isCharacterLob(type) && memoBinding == MemoBinding::Text) {
        param.type = ftMemo;
        param.value = value.isNull() ? QStringLiteral("") : value;
    } else if (isBinaryLob(type) || isCharacterLob(type)) {
        SetLobParam(param, value, dkCurrent);
    } else {
        SetStringParam(param, value);
    }
}

TableCsvImport::TableCsvImport(SqlQuery &command, std::vector<ImportColumn> columns, std::vector<int> headerColumns,
                               QString errorFilePath, QString logFilePath, MemoBinding memoBinding, int firstLine,
                               QStringList notes)
    : m_command(command),
      m_columns(std::move(columns)),
      m_headerColumns(std::move(headerColumns)),
      m_errorFilePath(std::move(errorFilePath)),
      m_logFilePath(std::move(logFilePath)),
      m_memoBinding(memoBinding),
      m_firstLine(firstLine),
      m_notes(std::move(notes)),
      m_groupSize(ImportCommitGroup::DefaultSize)
{
    SqlParams &params = m_command.params();
    for (const ImportColumn &column : m_columns) {
        int index = -1;
        for (int i = 0; i < params.count() && index < 0; ++i) {
            if (params[i].name.compare(column.parameter.isEmpty() ? column.name : column.parameter,
                                       Qt::CaseInsensitive) == 0)
                index = i;
        }
        m_paramIndex.push_back(index);
    }
}

TableCsvImport::~TableCsvImport() = default;

void TableCsvImport::setMultiRowInsert(std::unique_ptr<MultiRowInsert> insert)
{
    m_multiRow = std::move(insert);
}

namespace {

// Removes a file an earlier import left, so that its errors are not taken
// for those of this one.
void removeOlderFile(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return;
    // A device node, a pipe or a folder in its place is left alone.
    if (!MayReplaceWithFile(path) || !QFile::remove(path))
        throw QuendraError(QCoreApplication::translate("TableCsvImport",
                                                       "Die alte Datei „%1“ konnte nicht gelöscht werden; der Import "
                                                       "wurde nicht begonnen.")
                               .arg(QDir::toNativeSeparators(path)));
}

std::unique_ptr<TransferFile> openOutputFile(const QString &path)
{
    auto file = std::make_unique<TransferFile>(path);
    if (!file->open())
        throw QuendraError(QCoreApplication::translate("TableCsvImport",
                                                       "Die Datei „%1“ kann nicht geschrieben werden; der Import wurde "
                                                       "nicht begonnen.")
                               .arg(QDir::toNativeSeparators(path)));
    return file;
}

} // namespace

void TableCsvImport::prepareOutputFiles()
{
    if (m_logFile)
        return;
    removeOlderFile(m_errorFilePath);
    removeOlderFile(m_logFilePath);
    // Both are written beside their place and renamed in at the end, so an
    // unused one leaves nothing behind.
    if (m_columns.size() >= 2)
        m_errorFile = openOutputFile(m_errorFilePath);
    m_logFile = openOutputFile(m_logFilePath);
}

void TableCsvImport::run(CsvByteReader &reader, TImportResult &result)
{
    result = TImportResult();
    prepareOutputFiles();
    m_log = m_notes;
    result.Notes = m_notes;
    m_group = std::make_unique<ImportCommitGroup>(
        m_command, IsMySqlConnection(m_command.connection()),
        [this, &result](const ImportRecord &record) { settle(record, result); }, m_groupSize);
    m_group->setStopCheck([this] { return stopRequested(); });
    if (m_multiRow && m_multiRow->rows() >= 2)
        m_group->setMultiRowInsert(m_multiRow.get());
    try {
        readRecords(reader, result);
        commitGroup(result);
    } catch (const ImportConnectionLost &lost) {
        // Nothing more can be sent; the files say how far the import came.
        m_group.reset();
        const QString text = connectionLostText(lost, result.Imported);
        m_log.append(text);
        if (m_errorHeaderWritten)
            m_errorFile->commit();
        writeLog();
        throw QuendraError(text);
    } catch (...) {
        // The records inserted before stay (their group is committed), the
        // records refused so far stay in the error file; the log is not written.
        try {
            m_group->commit();
        } catch (const QuendraError &) {
            // The first error is the one to report.
        }
        m_group.reset();
        if (m_errorHeaderWritten)
            m_errorFile->commit();
        throw;
    }
    m_group.reset();
    if (m_errorHeaderWritten && !m_errorFile->commit())
        throw QuendraError(QCoreApplication::translate("TableCsvImport", "Die Fehlerdatei „%1“ konnte nicht geschrieben werden.")
                               .arg(m_errorFilePath));
    if (!writeLog())
        throw QuendraError(QCoreApplication::translate("TableCsvImport", "Die Protokolldatei „%1“ konnte nicht geschrieben werden.")
                               .arg(m_logFilePath));
}

bool TableCsvImport::writeLog()
{
    if (m_log.isEmpty())
        return true;
    for (const QString &line : std::as_const(m_log)) {
        m_logFile->appendText(loggable(line));
        m_logFile->endLine();
    }
    return m_logFile->commit();
}

QString TableCsvImport::connectionLostText(const ImportConnectionLost &lost, qint32 imported)
{
    QString text;
    if (lost.uncertain() > 0) {
        text = QCoreApplication::translate("TableCsvImport",
                                           "Die Verbindung zur Datenbank ist beim Abschließen einer Gruppe abgebrochen. "
                                           "%1 Sätze importiert; ob die %2 Sätze der Zeilen %3 bis %4 gespeichert sind, "
                                           "ist ungewiss. Abbruch in Zeile %3.")
                   .arg(imported)
                   .arg(lost.uncertain())
                   .arg(lost.line())
                   .arg(lost.lastUncertainLine());
    } else {
        text = QCoreApplication::translate("TableCsvImport",
                                           "Die Verbindung zur Datenbank ist abgebrochen. %1 Sätze importiert; Abbruch "
                                           "in Zeile %2.")
                   .arg(imported)
                   .arg(lost.line());
    }
    if (!lost.message().isEmpty())
        text += u'\n' + QCoreApplication::translate("TableCsvImport", "Meldung des Servers: %1").arg(lost.message());
    return text;
}

void TableCsvImport::readRecords(CsvByteReader &reader, TImportResult &result)
{
    SqlParams &params = m_command.params();
    CsvFieldRead field;
    std::size_t position = 0;   // of the field in its line
    int line = m_firstLine;     // of the file, where the current field begins
    int recordLine = line;      // where the current record began
    // The values of the line, kept for the error file; its line is only
    // put together for a record that fails.
    std::vector<QString> lineValues;
    lineValues.reserve(m_columns.size());
    QString refusal;   // why a value of the record cannot be stored as it is
    for (;;) {
        ReadCsvField(reader, ';', field);
        if (position == 0)
            recordLine = line;
        line += int(field.fieldText.count('\n'));
        // After the last line break one more empty read ends the file; it is no record.
        const bool endOfFileRead = field.fieldText.isEmpty() && field.endOfFile && position == 0;
        if (field.openQuote) {
            // The quote swallowed every later line: the record is not inserted.
            if (position < m_headerColumns.size() && m_headerColumns[position] >= 0)
                lineValues.push_back(Windows1252::decode(field.fieldText));
            commitGroup(result);   // the records before it are counted first
            const QString message = QCoreApplication::translate("TableCsvImport",
                                                                "Zeile %1: Ein Anführungszeichen wird bis zum Dateiende "
                                                                "nicht geschlossen; der Satz wurde nicht importiert.")
                                        .arg(recordLine);
            result.Notes.append(message);
            ++result.OtherErrors;
            countFailure(message);
            writeErrorLine(lineValues);
            params.clearValues();
            return;
        }
        const int column = !endOfFileRead && position < m_headerColumns.size() ? m_headerColumns[position] : -1;
        if (column >= 0) {
            const int paramIndex = m_paramIndex[std::size_t(column)];
            const QString value = field.fieldText.isEmpty()
                ? QString()
                : UnquoteCsvField(Windows1252::decode(field.fieldText));
            if (paramIndex >= 0) {
                TParam &param = params[paramIndex];
                if (field.fieldText.isEmpty()) {
                    param.clear();
                    param.type = m_columns[std::size_t(column)].type;
                } else {
                    try {
                        BindImportValue(param, m_columns[std::size_t(column)], value, m_memoBinding);
                    } catch (const ImportValueRefused &refused) {
                        if (refusal.isEmpty())
                            refusal = refused.message();
                    }
                }
            }
            lineValues.push_back(value);
        }
        ++position;
        if (field.endOfLine) {
            if (refusal.isEmpty())
                refusal = packetProblem(lineValues);
            if (!refusal.isEmpty())
                refuse(lineValues, recordLine, refusal, result);
            else if (!lineValues.empty())
                execute(lineValues, recordLine, result);
            refusal.clear();
            lineValues.clear();
            params.clearValues();
            position = 0;
            if (!field.endOfFile)
                ++line;
        }
        if (field.endOfFile)
            return;
    }
}

void TableCsvImport::countFailure(const QString &message)
{
    ++m_failures;
    m_log.append(QStringLiteral("RecordNr: %1 - Error: %2").arg(m_failures).arg(message));
}

QString TableCsvImport::stoppedText(int line, qint32 imported)
{
    return QCoreApplication::translate("TableCsvImport",
                                       "Der Import wurde in Zeile %1 abgebrochen; %2 Sätze sind importiert, der Satz "
                                       "dieser Zeile und die folgenden nicht.")
        .arg(line)
        .arg(imported);
}

void TableCsvImport::execute(const std::vector<QString> &lineValues, int line, TImportResult &result)
{
    if (stopRequested())
        stopAt(line, result);
    // An insert the server stopped is neither imported nor refused.
    if (!m_group->execute(lineValues, line, [this] { return stopRequested(); }))
        stopAt(line, result);
}

QString TableCsvImport::packetProblem(const std::vector<QString> &lineValues) const
{
    if (m_maxRecordBytes <= 0)
        return QString();
    // Room for the statement and the packet's own bytes.
    constexpr qint64 Overhead = 4096;
    qint64 characters = 0;
    for (const QString &value : lineValues)
        characters += value.size();
    // A character takes at most three bytes on the way (UTF-8); only a
    // record near the limit is measured exactly.
    if (characters * 3 + Overhead <= m_maxRecordBytes)
        return QString();
    qint64 bytes = 0;
    for (const QString &value : lineValues)
        bytes += value.toUtf8().size();
    if (bytes + Overhead <= m_maxRecordBytes)
        return QString();
    return QCoreApplication::translate("TableCsvImport",
                                       "Der Satz ist mit %1 Bytes größer, als der Server in einem Paket annimmt "
                                       "(max_allowed_packet = %2 Bytes); der Satz wurde nicht importiert.")
        .arg(bytes)
        .arg(m_maxRecordBytes);
}

void TableCsvImport::refuse(const std::vector<QString> &lineValues, int line, const QString &reason,
                            TImportResult &result)
{
    if (stopRequested())
        stopAt(line, result);
    // The records before it are counted first: the log keeps the file's order.
    commitGroup(result);
    ++result.OtherErrors;
    countFailure(QCoreApplication::translate("TableCsvImport", "Zeile %1: %2").arg(line).arg(reason));
    writeErrorLine(lineValues);
}

void TableCsvImport::stopAt(int line, TImportResult &result)
{
    m_group->commit();
    // A stop that cancelled a statement of several records dropped them all.
    const int dropped = m_group->stoppedLine();
    throw QuendraError(stoppedText(dropped > 0 ? dropped : line, result.Imported));
}

void TableCsvImport::commitGroup(TImportResult &result)
{
    m_group->commit();
    if (m_group->stoppedLine() > 0)
        stopAt(m_group->stoppedLine(), result);
}

void TableCsvImport::settle(const ImportRecord &record, TImportResult &result)
{
    if (record.inserted) {
        ++result.Imported;
        return;
    }
    if (!record.databaseError)
        ++result.OtherErrors;
    else if (IsDuplicateKeyError(record.message, dkCurrent))
        ++result.DuplicateKeyErrors;
    else if (IsForeignKeyError(record.message, dkCurrent))
        ++result.ForeignKeyErrors;
    else
        ++result.OtherErrors;
    countFailure(record.message);
    writeErrorLine(record.lineValues);
}

void TableCsvImport::writeErrorLine(const std::vector<QString> &lineValues)
{
    // With a single column the error line would repeat the value alone; the
    // error file is kept for statements of two columns and more.
    if (!m_errorFile)
        return;
    if (!m_errorHeaderWritten) {
        QStringList header;
        for (const ImportColumn &column : m_columns)
            header.append(QuoteCsvField(column.name));
        m_errorFile->appendText(header.join(u';'));
        m_errorFile->endLine();
        m_errorHeaderWritten = true;
    }
    QString errorLine;
    for (const QString &value : lineValues) {
        if (!errorLine.isEmpty())
            errorLine += u';';
        errorLine += QuoteCsvField(value);
    }
    m_errorFile->appendText(errorLine);
    m_errorFile->endLine();
}
