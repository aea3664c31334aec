#pragma once

#include <QTranslator>

// The program's own German texts for the standard dialogs and controls
// (message box buttons, edit menus, file, print and preview dialogs). It is
// asked before Qt's German translation: it holds the texts worded the
// program's way and those Qt's translation leaves English, and it keeps the
// everyday buttons German when Qt's translation is not installed.
class ComponentTextTranslator : public QTranslator
{
    Q_OBJECT
public:
    explicit ComponentTextTranslator(QObject *parent = nullptr);

    QString translate(const char *context, const char *sourceText, const char *disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override;

    // The number of texts held; each is a pair of Qt context and English source text.
    static int entryCount();
};
