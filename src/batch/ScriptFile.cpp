#include "batch/ScriptFile.h"

#include "common/Error.h"
#include "common/InputTextFile.h"
#include "common/Windows1252.h"

QString ReadScriptFile(const QString &fileName)
{
    // Regular files only, and not beyond the size a script can have.
    const QByteArray bytes = ReadInputTextFile(fileName);
    QString script = Windows1252::decodeUtf8OrWindows1252(bytes);
    // A byte order mark written by an editor is not part of the first statement.
    if (script.startsWith(QChar(0xFEFF)))
        script.remove(0, 1);
    return script;
}
