#include "exchange/TableCsvImport.h"

#include "common/Error.h"
#include "common/Windows1252.h"
#include "db/DbError.h"
#include "db/DbErrors.h"
#include "db/LobKind.h"
#include "db/ParamSetters.h"
#include "db/SqlQuery.h"
#include "exchange/CsvField.h"
#include "exchange/TableCsvFormat.h"
#include "exchange/TransferFile.h"

#include <QCoreApplication>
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

} // namespace

void BindImportValue(TParam &param, const ImportColumn &column, const QString &value, MemoBinding memoBinding)
{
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
        SetIntegerParam(param, ok ? number : 0);
    } else if (type == ftFloat) {
        QString cForm;
        bool ok = TableCsvFormat::GermanNumberToC(value, cForm);
        double number = ok ? QLocale::c().toDouble(cForm, &ok) : 0.0;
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
                               QString errorFilePath, QString logFilePath, MemoBinding memoBinding)
    : m_command(command),
      m_columns(std::move(columns)),
      m_headerColumns(std::move(headerColumns)),
      m_errorFilePath(std::move(errorFilePath)),
      m_logFilePath(std::move(logFilePath)),
      m_memoBinding(memoBinding)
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

void TableCsvImport::run(CsvByteReader &reader, TImportResult &result)
{
    result = TImportResult();
    try {
        readRecords(reader, result);
    } catch (...) {
        // The records refused so far stay in the error file; the log is not written.
        if (m_errorFile)
            m_errorFile->commit();
        throw;
    }
    if (m_errorFile && !m_errorFile->commit())
        throw QuendraError(QCoreApplication::translate("TableCsvImport", "Die Fehlerdatei „%1“ konnte nicht geschrieben werden.")
                               .arg(m_errorFilePath));
    if (m_log.isEmpty())
        return;
    TransferFile log(m_logFilePath);
    bool written = log.open();
    if (written) {
        for (const QString &line : std::as_const(m_log)) {
            log.appendText(loggable(line));
            log.endLine();
        }
        written = log.commit();
    }
    if (!written)
        throw QuendraError(QCoreApplication::translate("TableCsvImport", "Die Protokolldatei „%1“ konnte nicht geschrieben werden.")
                               .arg(m_logFilePath));
}

void TableCsvImport::readRecords(CsvByteReader &reader, TImportResult &result)
{
    SqlParams &params = m_command.params();
    CsvFieldRead field;
    std::size_t position = 0;   // of the field in its line
    // The values of the line, kept for the error file; its line is only
    // put together for a record that fails.
    std::vector<QString> lineValues;
    lineValues.reserve(m_columns.size());
    for (;;) {
        ReadCsvField(reader, ';', field);
        // After the last line break one more empty read ends the file; it is no record.
        const bool endOfFileRead = field.fieldText.isEmpty() && field.endOfFile && position == 0;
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
                    BindImportValue(param, m_columns[std::size_t(column)], value, m_memoBinding);
                }
            }
            lineValues.push_back(value);
        }
        ++position;
        if (field.endOfLine) {
            if (!lineValues.empty())
                execute(lineValues, result);
            lineValues.clear();
            params.clearValues();
            position = 0;
        }
        if (field.endOfFile)
            return;
    }
}

void TableCsvImport::execute(const std::vector<QString> &lineValues, TImportResult &result)
{
    try {
        m_command.execSql();
        ++result.Imported;
        return;
    } catch (const QuendraError &error) {
        const DbError *dbError = dynamic_cast<const DbError *>(&error);
        if (!dbError)
            ++result.OtherErrors;
        else if (IsDuplicateKeyError(error.message(), dkCurrent))
            ++result.DuplicateKeyErrors;
        else if (IsForeignKeyError(error.message(), dkCurrent))
            ++result.ForeignKeyErrors;
        else
            ++result.OtherErrors;
        ++m_failures;
        m_log.append(QStringLiteral("RecordNr: %1 - Error: %2").arg(m_failures).arg(error.message()));
    }
    writeErrorLine(lineValues);
}

void TableCsvImport::writeErrorLine(const std::vector<QString> &lineValues)
{
    // With a single column the error line would repeat the value alone; the
    // error file is kept for statements of two columns and more.
    if (m_columns.size() < 2)
        return;
    if (!m_errorFile) {
        m_errorFile = std::make_unique<TransferFile>(m_errorFilePath);
        if (!m_errorFile->open())
            throw QuendraError(QCoreApplication::translate("TableCsvImport", "Die Fehlerdatei „%1“ konnte nicht angelegt werden.")
                                   .arg(m_errorFilePath));
        QStringList header;
        for (const ImportColumn &column : m_columns)
            header.append(QuoteCsvField(column.name));
        m_errorFile->appendText(header.join(u';'));
        m_errorFile->endLine();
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
