#include "profiles/ProfileEditorController.h"

#include "common/Error.h"
#include "common/IniFile.h"
#include "db/DatabaseKind.h"
#include "profiles/ConnectionProfile.h"
#include "common/ConnectionTextFields.h"
#include "db/KindSuffix.h"
#include "profiles/ProfileKey.h"
#include "profiles/ProfileTypeName.h"

#include <algorithm>

namespace {

const QString ProfileSection = QStringLiteral("Datenbanken");
const QString DefaultOraclePort = QStringLiteral("1521");

// PrepareConnection also records the kind of the profile as the program's
// current kind; the editor's connection must not change what the program's
// open database is taken for.
class CurrentKindKeeper
{
public:
    CurrentKindKeeper() : m_kind(CurrentDatabaseKind()) {}
    ~CurrentKindKeeper() { SetCurrentDatabaseKind(m_kind); }
    CurrentKindKeeper(const CurrentKindKeeper &) = delete;
    CurrentKindKeeper &operator=(const CurrentKindKeeper &) = delete;

private:
    DatabaseKind m_kind;
};

// The connection text with a scrambled password field in clear, so that the
// connection gets the real password (fields re-quoted where needed). A
// field that is no valid scrambled form stays as it is.
QString withPlainPassword(const QString &suffix, const QString &connectionText)
{
    ConnectionTextFields fields(connectionText);
    const int index = KindSuffix::fromSuffixOrInterbase(suffix).passwordField();
    const QString stored = fields.value(index);
    if (!stored.startsWith(u'#'))
        return connectionText;
    try {
        fields.setValue(index, DecodeProfilePassword(stored));
    } catch (const QuendraError &) {
        return connectionText;
    }
    return fields.text();
}

} // namespace

ProfileEditorController::ProfileEditorController(QObject *parent)
    : ProfileEditorController(InstalledConnectionDefaults(), parent)
{
}

ProfileEditorController::ProfileEditorController(const ConnectionDefaults &defaults, QObject *parent)
    : QObject(parent), m_defaults(defaults)
{
    enterMode(Mode::Browse);
}

ProfileEditorController::~ProfileEditorController() = default;

ProfileEditorController::Enabling ProfileEditorController::enabling() const
{
    Enabling e;
    const bool browse = m_mode == Mode::Browse;
    const bool loaded = !m_fileName.isEmpty();
    const bool hasRow = m_currentRow >= 0 && m_currentRow < m_model.size();
    e.newEntry = browse && loaded;
    e.change = browse && hasRow;
    e.remove = browse && hasRow;
    e.save = browse && loaded;
    e.load = browse;
    e.list = browse;
    e.testAndSave = !browse;
    e.abort = !browse;
    e.editArea = !browse;
    return e;
}

void ProfileEditorController::setFields(const ProfileEditorFields &fields)
{
    m_fields = fields;
}

void ProfileEditorController::enterMode(Mode mode)
{
    m_mode = mode;
    emit modeChanged();
}

void ProfileEditorController::setCurrent(int row)
{
    m_currentRow = row;
    emit currentRowChanged(row);
}

void ProfileEditorController::load(const QString &fileName)
{
    IniFile ini(fileName);
    if (!ini.load())
        throw QuendraError(ini.errorText());

    m_fileName = fileName;
    m_nextId = 1;
    m_currentRow = -1;
    m_model.clear();
    // Every line of the section, so that "Speichern" loses none: a key that
    // repeats an earlier one in another letter case is listed and marked.
    QStringList keysSeen;
    for (const auto &[key, value] : ini.allEntries(ProfileSection)) {
        ProfileKeyParts parts = SplitProfileKey(key);
        if (parts.suffix.isEmpty())
            parts.suffix = QStringLiteral(".ib");
        ProfileRow row{m_nextId++, parts.name, SuffixToTypeName(parts.suffix), value};
        row.duplicateKey = keysSeen.contains(key, Qt::CaseInsensitive);
        keysSeen.append(key);
        m_model.append(row);
    }
    if (m_model.size() > 0) {
        setCurrent(0);
        showRow(0);
    } else {
        setCurrent(-1);
    }
    enterMode(Mode::Browse);
}

void ProfileEditorController::save()
{
    if (m_fileName.isEmpty())
        return;

    // Two rows must not name the same key: the same name of any kind, or of
    // one kind names that differ in letter case only (ini keys ignore it).
    const std::vector<ProfileRow> &rows = m_model.rows();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            const bool sameName = rows[i].name == rows[j].name;
            // A duplicate read from the file and left unchanged is written
            // back as it stood.
            const bool sameKey = rows[i].type == rows[j].type && !rows[i].duplicateKey
                                 && rows[i].name.compare(rows[j].name, Qt::CaseInsensitive) == 0;
            if (sameName || sameKey) {
                setCurrent(int(i));
                showRow(int(i));
                throw QuendraError(tr("Der Name %1 ist nicht eindeutig").arg(rows[i].name));
            }
        }
    }

    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(rows.size());
    for (const ProfileRow &row : rows)
        entries.emplace_back(row.name + StoredSuffixOfType(row.type), row.data);

    // The file is read again: its other sections are written back as they are now.
    IniFile ini(m_fileName);
    if (!ini.load())
        throw QuendraError(ini.errorText());
    ini.replaceSectionEntries(ProfileSection, entries);
    if (!ini.save())
        throw QuendraError(ini.errorText());

    if (m_model.size() > 0) {
        setCurrent(0);
        showRow(0);
    }
}

void ProfileEditorController::setCurrentRow(int row)
{
    if (row < 0 || row >= m_model.size()) {
        m_currentRow = -1;
        enterMode(Mode::Browse);
        return;
    }
    if (row == m_currentRow && m_mode == Mode::Browse)
        return;
    m_currentRow = row;
    showRow(row);
    enterMode(Mode::Browse);
}

void ProfileEditorController::showRow(int row)
{
    const ProfileRow &profile = m_model.row(row);
    m_newEntry = false;
    m_fields.name = profile.name;

    const QString suffix = TypeNameToSuffix(profile.type);
    {
        const CurrentKindKeeper keeper;
        // A row without data leaves the connection, and so the fields, as they were.
        PrepareConnection(m_connection, suffix, withPlainPassword(suffix, profile.data), m_defaults);
    }
    m_fields.visibleTypes = QStringList{profile.type};
    m_fields.activeType = profile.type;
    fillFromConnection(profile.type);

    m_shownType = profile.type;
    m_shownPassword = m_fields.activePassword();
    m_storedPasswordField = ConnectionTextFields(profile.data).rawText(KindSuffix::fromSuffixOrInterbase(suffix).passwordField());
    emit fieldsChanged();
}

void ProfileEditorController::fillFromConnection(const QString &type)
{
    const ConnectionParams &params = m_connection.settings().params;
    const QString database = params.value(QStringLiteral("Database"));
    const QString user = params.value(QStringLiteral("User_Name"));
    const QString password = params.value(QStringLiteral("Password"));

    if (type == ProfileTypeName::Interbase) {
        // "server:path" has one ":" more than a local path with a drive letter.
        if (database.count(u':') < 2) {
            m_fields.ibServer.clear();
            m_fields.ibFilename = database;
        } else {
            const qsizetype colon = database.indexOf(u':');
            m_fields.ibServer = database.left(colon);
            m_fields.ibFilename = database.mid(colon + 1);
        }
        // The kind's defaults are not shown: a profile that did not name them
        // gets them anyway.
        m_fields.ibUser = user.compare(QStringLiteral("sysdba"), Qt::CaseInsensitive) == 0 ? QString() : user;
        m_fields.ibPass = password == m_defaults.interbasePassword ? QString() : password;
    } else if (type == ProfileTypeName::Oracle) {
        if (!database.contains(u':')) {
            m_fields.oraAccessType = 1;
            m_fields.oraListener = database;
            m_fields.oraServer.clear();
            m_fields.oraPort.clear();
            m_fields.oraSid.clear();
        } else {
            m_fields.oraAccessType = 0;
            m_fields.oraListener.clear();
            const qsizetype first = database.indexOf(u':');
            m_fields.oraServer = database.left(first);
            const QString rest = database.mid(first + 1);
            const qsizetype second = rest.indexOf(u':');
            m_fields.oraPort = second < 0 ? QString() : rest.left(second);
            m_fields.oraSid = second < 0 ? rest : rest.mid(second + 1);
        }
        m_fields.oraUser = user;
        m_fields.oraPass = password;
    } else if (type == ProfileTypeName::MicrosoftSql) {
        m_fields.msServer = params.value(QStringLiteral("HostName"));
        m_fields.msDatabase = database;
        m_fields.msUser = user;
        m_fields.msPass = password;
    } else if (type == ProfileTypeName::MySql) {
        m_fields.myServer = params.value(QStringLiteral("HostName"));
        m_fields.myDatabase = database;
        // The kind's defaults are not shown, as for Interbase.
        m_fields.myUser = user == QLatin1String("root") ? QString() : user;
        m_fields.myPass = password == m_defaults.mySqlPassword ? QString() : password;
    }
}

void ProfileEditorController::newEntry()
{
    enterMode(Mode::Edit);
    m_newEntry = true;
    m_fields = ProfileEditorFields();
    m_fields.visibleTypes = QStringList{ProfileTypeName::Interbase, ProfileTypeName::Oracle, ProfileTypeName::MicrosoftSql,
                                           ProfileTypeName::MySql};
    m_fields.activeType = ProfileTypeName::Interbase;
    m_fields.oraAccessType = -1;
    m_fields.oraPort = DefaultOraclePort;
    emit fieldsChanged();
}

void ProfileEditorController::change()
{
    enterMode(Mode::Edit);
}

void ProfileEditorController::deleteEntry()
{
    if (m_currentRow < 0 || m_currentRow >= m_model.size())
        return;
    m_model.remove(m_currentRow);
    const int next = std::min(m_currentRow, m_model.size() - 1);
    m_currentRow = next;
    emit currentRowChanged(next);
    if (next >= 0)
        showRow(next);
    enterMode(Mode::Browse);
}

void ProfileEditorController::abort()
{
    if (m_currentRow >= 0 && m_currentRow < m_model.size())
        showRow(m_currentRow);
    enterMode(Mode::Browse);
}

QString ProfileEditorController::passwordField(const QString &typed, bool plainPassword) const
{
    // A password left as the row showed it keeps its form in the file; a
    // typed one is stored scrambled, never in clear.
    const bool unchanged = !m_newEntry && m_fields.activeType == m_shownType && typed == m_shownPassword;
    if (plainPassword)
        return ConnectionTextFields::quoteField(typed);
    if (unchanged)
        return m_storedPasswordField;
    return EncodeProfilePassword(typed);
}

QString ProfileEditorController::buildConnectionText(bool plainPassword)
{
    const auto quote = &ConnectionTextFields::quoteField;
    QString text;
    if (m_fields.activeType == ProfileTypeName::Oracle) {
        if (m_fields.oraAccessType == 0) {
            if (m_fields.oraPort.isEmpty())
                m_fields.oraPort = DefaultOraclePort;
            text = quote(m_fields.oraServer + u':' + m_fields.oraPort + u':' + m_fields.oraSid);
        } else {
            text = quote(m_fields.oraListener);
        }
        if (!m_fields.oraUser.isEmpty()) {
            text += u';' + quote(m_fields.oraUser);
            if (!m_fields.oraPass.isEmpty()) {
                const QString field = passwordField(m_fields.oraPass, plainPassword);
                if (!field.isEmpty())
                    text += u';' + field;
            }
        }
    } else if (m_fields.activeType == ProfileTypeName::MicrosoftSql) {
        text = quote(m_fields.msServer) + u';' + quote(m_fields.msDatabase);
        if (!m_fields.msUser.isEmpty()) {
            text += u';' + quote(m_fields.msUser);
            if (!m_fields.msPass.isEmpty()) {
                const QString field = passwordField(m_fields.msPass, plainPassword);
                if (!field.isEmpty())
                    text += u';' + field;
            }
        }
    } else if (m_fields.activeType == ProfileTypeName::MySql) {
        text = quote(m_fields.myServer) + u';' + quote(m_fields.myDatabase);
        if (!m_fields.myUser.isEmpty()) {
            text += u';' + quote(m_fields.myUser);
            if (!m_fields.myPass.isEmpty()) {
                const QString field = passwordField(m_fields.myPass, plainPassword);
                if (!field.isEmpty())
                    text += u';' + field;
            }
        }
    } else {
        const QString database =
            m_fields.ibServer.isEmpty() ? m_fields.ibFilename : m_fields.ibServer + u':' + m_fields.ibFilename;
        text = quote(database);
        // The password field follows the user also when it is empty.
        if (!m_fields.ibUser.isEmpty())
            text += u';' + quote(m_fields.ibUser) + u';' + passwordField(m_fields.ibPass, plainPassword);
    }
    return text;
}

ProfileEditorController::TestRequest ProfileEditorController::beginTest()
{
    if (m_fields.name.isEmpty())
        throw QuendraError(tr("Der Name darf nicht leer sein."));
    TestRequest request;
    request.typeName = m_fields.activeType.isEmpty() ? ProfileTypeName::Interbase : m_fields.activeType;
    request.suffix = TypeNameToSuffix(request.typeName);
    request.testText = buildConnectionText(true);
    request.storedText = buildConnectionText(false);
    emit fieldsChanged();
    return request;
}

void ProfileEditorController::prepareTest(SqlConnection &connection, const TestRequest &request) const
{
    const CurrentKindKeeper keeper;
    // An empty text would leave the connection's earlier settings in place.
    if (!PrepareConnection(connection, request.suffix, request.testText, m_defaults))
        throw QuendraError(tr("Es ist keine Datenbank angegeben."));
}

void ProfileEditorController::takeTested(const TestRequest &request)
{
    ProfileRow row{0, m_fields.name, request.typeName, request.storedText};
    if (m_newEntry || m_model.size() == 0 || m_currentRow < 0) {
        row.id = m_nextId++;
        m_model.append(row);
        setCurrent(m_model.size() - 1);
    } else {
        row.id = m_model.row(m_currentRow).id;
        m_model.replace(m_currentRow, row);
    }
    // The row now stands as stored; what the fields show is its state.
    showRow(m_currentRow);
    enterMode(Mode::Browse);
}
