/*
 * Plays a queue of steps against the dialogs that the tested code opens. The expect calls append
 * steps and return the script for chaining; the overrides reach take(), which logs the
 * interaction, pops the front step and checks its kind before its answer is used. After a missing
 * step or one of another kind, the caller is told the dialog was cancelled: Rejected, false, or an
 * empty string or list.
 */
#include "ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {
const char* kindName(int kind)
{
    // Indexed by the value of Kind, so the names must stay in the order of that enum.
    static const char* names[] = {"dialog", "folder chooser", "open chooser", "save chooser", "print panel", "page layout"};
    return names[kind];
}
} // namespace

ScriptedDialogs& ScriptedDialogs::install()
{
    auto script = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& ref = *script;
    DialogService::setSharedForTest(std::move(script));
    return ref;
}

ScriptedDialogs::~ScriptedDialogs()
{
    for (const auto& left : script)
        ADD_FAILURE() << "expected " << kindName(int(left.kind)) << " never shown: " << left.name.toStdString();
}

ScriptedDialogs& ScriptedDialogs::expectDialog(const QString& classOrObjectName, std::function<int(QDialog&)> handler)
{
    script.push_back({Kind::Dialog, classOrObjectName, std::move(handler)});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectFolderChooser(const QString& answer)
{
    // An empty answer stands for cancelling: it is stored as an empty list, and chooseFolder()
    // then returns a null string.
    script.push_back({Kind::Folder, {}, {}, answer.isEmpty() ? QStringList() : QStringList{answer}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectOpenChooser(const QStringList& answer)
{
    script.push_back({Kind::Open, {}, {}, answer});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectSaveChooser(const QString& answer)
{
    script.push_back({Kind::Save, {}, {}, answer.isEmpty() ? QStringList() : QStringList{answer}});
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPrintPanel(bool accept, std::function<void(QPrinter&)> configure)
{
    Step step{Kind::Print};
    step.accept = accept;
    step.configure = std::move(configure);
    script.push_back(std::move(step));
    return *this;
}

ScriptedDialogs& ScriptedDialogs::expectPageLayout(bool accept)
{
    Step step{Kind::PageLayout};
    step.accept = accept;
    script.push_back(std::move(step));
    return *this;
}

// Fills `step` only when the script has one left. A step of the wrong kind is used up as well, so
// the interactions after it are matched against the steps that follow.
bool ScriptedDialogs::take(Kind kind, const QString& what, Step* step)
{
    seen.append(what);
    if (script.empty()) {
        ADD_FAILURE() << "unexpected " << kindName(int(kind)) << " " << what.toStdString();
        return false;
    }
    *step = script.front();
    script.pop_front();
    if (step->kind != kind) {
        ADD_FAILURE() << "expected " << kindName(int(step->kind)) << " but got " << kindName(int(kind)) << " " << what.toStdString();
        return false;
    }
    return true;
}

int ScriptedDialogs::runModal(QDialog& dialog)
{
    const QString className = QString::fromLatin1(dialog.metaObject()->className());
    Step step;
    if (!take(Kind::Dialog, className, &step))
        return QDialog::Rejected;
    // A wrong name is recorded as a failure, yet the step's handler still runs on the dialog. A
    // subclass without Q_OBJECT reports the class name of its nearest base that has it.
    if (step.name != className && step.name != dialog.objectName())
        ADD_FAILURE() << "expected dialog " << step.name.toStdString() << " but got " << className.toStdString();
    const int result = step.dialogHandler ? step.dialogHandler(dialog) : QDialog::Rejected;
    // Sets the value that result() gives; it neither hides the dialog nor emits finished().
    dialog.setResult(result);
    return result;
}

void ScriptedDialogs::beginSheet(QDialog& dialog, std::function<void(int)> completion)
{
    // The handler answers at once, so the completion runs before beginSheet() returns.
    const int result = runModal(dialog);
    if (completion)
        completion(result);
}

QString ScriptedDialogs::chooseFolder(const FileChooserRequest&)
{
    Step step;
    return take(Kind::Folder, QStringLiteral("folder chooser"), &step) && !step.answer.isEmpty() ? step.answer.first() : QString();
}

QStringList ScriptedDialogs::chooseFilesToOpen(const FileChooserRequest&)
{
    Step step;
    return take(Kind::Open, QStringLiteral("open chooser"), &step) ? step.answer : QStringList();
}

QString ScriptedDialogs::chooseSaveFile(const FileChooserRequest&)
{
    Step step;
    return take(Kind::Save, QStringLiteral("save chooser"), &step) && !step.answer.isEmpty() ? step.answer.first() : QString();
}

bool ScriptedDialogs::runPrintPanel(QPrinter& printer, QWidget*)
{
    Step step;
    if (!take(Kind::Print, QStringLiteral("print panel"), &step))
        return false;
    if (step.configure)
        step.configure(printer);
    return step.accept;
}

bool ScriptedDialogs::runPageLayout(QPrinter&, QWidget*)
{
    Step step;
    return take(Kind::PageLayout, QStringLiteral("page layout"), &step) && step.accept;
}
