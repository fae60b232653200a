#pragma once
// One-line edit that completes a day/month/year date while it is typed.
#include <QLineEdit>
#include <QString>

class QKeyEvent;

class TEditData : public QLineEdit {
    Q_OBJECT
public:
    explicit TEditData(QWidget* parent = nullptr);

    // Key codes as the keyboard reports them on release (Windows virtual keys):
    // these never reformat the text.
    enum : int { TastoInterruzione = 3, TastoBackspace = 8, TastoSinistra = 37,
                 TastoDestra = 39, TastoCanc = 46 };

    // New text for Text after the release of Key, or one of the markers
    // "errore1" (day), "errore2" (month), "errore3" (year).
    static QString FormattaData(const QString& Text, int Key);
    // The decimal digits of Text read as one integer; 0 when there is none.
    static int NumeroDa(const QString& Text);
    // Virtual-key code of a Qt key (digits and letters as their upper-case
    // character code); 0 for keys that have no meaning here.
    static int CodiceTasto(int qtKey);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
};
