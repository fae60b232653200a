/*
 * Message boxes go through a service that can be swapped, as progress does. The static helpers
 * build a MessageBox and hand it to the installed service, or to the built-in Qt one. The Qt
 * service shows nothing and answers with the first button when there is no QApplication, or when
 * boxes are not interactive; in the second case it writes the box to stderr. MessageRecorder
 * installs itself, keeps every box, and answers from its script, then from defaultAnswer, then
 * with the first button. It restores the previous service when destroyed.
 */
#include "fw/ui/Messages.h"
#include "fw/ui/Terminazione.h"
#include <QApplication>
#include <QMessageBox>
#include <QGuiApplication>
#include <cstdio>

namespace fw::ui {

namespace {
MessageService*& slot()
{
    static MessageService* s = nullptr;
    return s;
}
QtMessageService& qtService()
{
    static QtMessageService s;
    return s;
}
}

MessageService* Messages::current() { return slot() ? slot() : &qtService(); }
void Messages::install(MessageService* s) { slot() = s; }

Button Messages::show(const QString& text, const QString& caption, Icon icon, Buttons buttons)
{
    return current()->show(MessageBox{text, caption, icon, buttons});
}

void Messages::error(const QString& text, const QString& caption) { show(text, caption, Icon::Error, Buttons::Ok); }
void Messages::warning(const QString& text, const QString& caption) { show(text, caption, Icon::Warning, Buttons::Ok); }
void Messages::information(const QString& text, const QString& caption) { show(text, caption, Icon::Information, Buttons::Ok); }

bool Messages::askYesNo(const QString& text, const QString& caption, Icon icon)
{
    // Any answer other than Yes, including None, reads as no.
    return show(text, caption, icon, Buttons::YesNo) == Button::Yes;
}

bool Messages::askOkCancel(const QString& text, const QString& caption, Icon icon)
{
    return show(text, caption, icon, Buttons::OkCancel) == Button::Ok;
}

Button QtMessageService::show(const MessageBox& box)
{
    // The first button is Yes for the yes/no kinds and Ok for the others. It is the answer when
    // nobody can reply.
    const Button first = box.buttons == Buttons::YesNo || box.buttons == Buttons::YesNoCancel ? Button::Yes : Button::Ok;
    // A core-only application gets the first button without anything printed.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return first;
    if (!boxInterattivi()) {
        // No one can answer a window here: the box goes to the error stream
        // and takes its first button, so an unattended run never hangs.
        std::fprintf(stderr, "[%s] %s\n", qPrintable(box.caption.isEmpty() ? QApplication::applicationDisplayName() : box.caption),
                     qPrintable(box.text));
        return first;
    }
    QMessageBox mb;
    mb.setText(box.text);
    mb.setWindowTitle(box.caption.isEmpty() ? QApplication::applicationDisplayName() : box.caption);
    switch (box.icon) {
    case Icon::Error: mb.setIcon(QMessageBox::Critical); break;
    case Icon::Warning: mb.setIcon(QMessageBox::Warning); break;
    case Icon::Information: mb.setIcon(QMessageBox::Information); break;
    case Icon::Question: mb.setIcon(QMessageBox::Question); break;
    default: mb.setIcon(QMessageBox::NoIcon); break;
    }
    switch (box.buttons) {
    case Buttons::Ok: mb.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel: mb.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case Buttons::YesNo: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    case Buttons::YesNoCancel: mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel); break;
    }
    // A box that comes up in the middle of long work shows the ordinary cursor.
    const bool attesa = QApplication::overrideCursor() != nullptr;
    // Pushes the arrow cursor over whatever override cursor is active and pops it after the box,
    // leaving the busy cursor in place for the work that follows.
    if (attesa) QApplication::setOverrideCursor(Qt::ArrowCursor);
    const int risposta = mb.exec();
    if (attesa) QApplication::restoreOverrideCursor();
    switch (risposta) {
    case QMessageBox::Ok: return Button::Ok;
    case QMessageBox::Cancel: return Button::Cancel;
    case QMessageBox::Yes: return Button::Yes;
    case QMessageBox::No: return Button::No;
    // Any other result from exec maps to None.
    default: return Button::None;
    }
}

// Keeps the previous slot, nullptr included, so the destructor brings back the default service.
MessageRecorder::MessageRecorder() : m_prev(slot()) { Messages::install(this); }
MessageRecorder::~MessageRecorder() { Messages::install(m_prev); }

Button MessageRecorder::show(const MessageBox& box)
{
    boxes.append(box);
    // Scripted answers are used one per box in the order given. Once they run out, defaultAnswer
    // applies, then the first button.
    if (!m_script.empty()) {
        Button b = m_script.front();
        m_script.pop_front();
        return b;
    }
    if (defaultAnswer != Button::None) return defaultAnswer;
    return box.buttons == Buttons::YesNo || box.buttons == Buttons::YesNoCancel ? Button::Yes : Button::Ok;
}

// Only the texts, in the order the boxes were shown.
QStringList MessageRecorder::texts() const
{
    QStringList l;
    for (const MessageBox& b : boxes) l << b.text;
    return l;
}

} // namespace fw::ui
