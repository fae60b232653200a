#pragma once
// The message-box service. Every box of the program goes through here: the
// program installs the Qt implementation (modal QMessageBox); tests install
// a recorder that answers from a script and keeps every box.
#include <QList>
#include <QString>
#include <deque>

namespace fw::ui {

enum class Icon { None, Error, Warning, Information, Question };
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
enum class Button { None, Ok, Cancel, Yes, No };

struct MessageBox {
    QString text;
    QString caption;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

class MessageService {
public:
    virtual ~MessageService() = default;
    virtual Button show(const MessageBox& box) = 0;
};

class Messages {
public:
    static Button show(const QString& text, const QString& caption = QString(), Icon icon = Icon::None,
                       Buttons buttons = Buttons::Ok);
    static void error(const QString& text, const QString& caption = QString());
    static void warning(const QString& text, const QString& caption = QString());
    static void information(const QString& text, const QString& caption = QString());
    static bool askYesNo(const QString& text, const QString& caption = QString(), Icon icon = Icon::Question);
    static bool askOkCancel(const QString& text, const QString& caption = QString(), Icon icon = Icon::Question);

    static void install(MessageService* s);   // nullptr restores the default (Qt)
    static MessageService* current();
};

// Modal QMessageBox; without a display it answers the first button.
class QtMessageService : public MessageService {
public:
    Button show(const MessageBox& box) override;
};

// Records every box and answers from a script (then the default answer).
class MessageRecorder : public MessageService {
public:
    MessageRecorder();              // installs itself
    ~MessageRecorder() override;    // restores the previous service
    Button show(const MessageBox& box) override;
    void answer(Button b) { m_script.push_back(b); }
    Button defaultAnswer = Button::None;   // None: the first button of the box (Ok / Yes)
    QList<MessageBox> boxes;
    QStringList texts() const;
    void clear() { boxes.clear(); }
private:
    std::deque<Button> m_script;
    MessageService* m_prev;
};

} // namespace fw::ui
