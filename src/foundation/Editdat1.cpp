/*
 * A line edit that reformats a day/month/year date each time a key is released. The Qt key is
 * mapped to a code, FormattaData computes the new text from the current one, and the edit then
 * either takes that text with the cursor at its end or, for an error marker, selects the part at
 * fault. Only texts of length 2, 5 and 8 are changed, so formatting happens as the day, month and
 * year are completed.
 */
#include "foundation/Editdat1.h"

#include <QKeyEvent>

TEditData::TEditData(QWidget* parent) : QLineEdit(parent) {}

// Non-digits are skipped rather than ending the read: "1a2" gives 12.
int TEditData::NumeroDa(const QString& Text)
{
    qint64 n = 0;
    bool cifre = false;
    for (QChar c : Text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            cifre = true;
            // a long run of digits must not overflow: anything this big is out of range anyway
            if (n < 1000000000)
                n = n * 10 + (c.unicode() - '0');
        }
    }
    return cifre ? int(n) : 0;
}

static QString dueCifre(int n)
{
    return n < 10 ? QStringLiteral("0") + QString::number(n) : QString::number(n);
}

QString TEditData::FormattaData(const QString& Text, int Key)
{
    // Code 0 and the digit and letter codes fall through, so releasing an unmapped key such as a
    // slash or Shift still reformats.
    switch (Key) {
    case TastoInterruzione:
    case TastoBackspace:
    case TastoSinistra:
    case TastoDestra:
    case TastoCanc:
        return Text;
    default:
        break;
    }

    switch (Text.length()) {
    case 2: {
        const int giorno = NumeroDa(Text.left(2));
        if (giorno < 1 || giorno > 31)
            return QStringLiteral("errore1");
        // Example: "3/" reads day 3 and becomes "03/".
        return dueCifre(giorno) + QStringLiteral("/");
    }
    case 5: {
        const int mese = NumeroDa(Text.mid(3, 2));
        if (mese < 1 || mese > 12)
            return QStringLiteral("errore2");
        if (mese >= 10)
            return Text + QStringLiteral("/");
        // Example: "12/5/" reads month 5 and becomes "12/05/"; "12/11" only gets its slash,
        // "12/11/".
        return Text.left(3) + dueCifre(mese) + QStringLiteral("/");
    }
    case 8: {
        const QString aa = Text.mid(6, 2);
        // only two plain digits are a year: a sign or a blank is a typing error
        const auto cifra = [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); };
        if (!cifra(aa.at(0)) || !cifra(aa.at(1)))
            return QStringLiteral("errore3");
        const int yy = aa.toInt();
        if (yy == 19 || yy == 20)
            return Text;  // a four-digit year is being typed
        // Years below 50 go to the 2000s: "12/05/24" becomes "12/05/2024", "12/05/75" becomes
        // "12/05/1975".
        return Text.left(6) + QString::number(yy < 50 ? yy + 2000 : yy + 1900);
    }
    default:
        return Text;
    }
}

int TEditData::CodiceTasto(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Cancel: return TastoInterruzione;
    case Qt::Key_Backspace: return TastoBackspace;
    case Qt::Key_Left: return TastoSinistra;
    case Qt::Key_Right: return TastoDestra;
    case Qt::Key_Delete: return TastoCanc;
    default:
        break;
    }
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z))
        return qtKey;
    return 0;
}

void TEditData::keyReleaseEvent(QKeyEvent* event)
{
    QLineEdit::keyReleaseEvent(event);
    // a held key is released once, at the end
    if (event->isAutoRepeat())
        return;

    const QString nuovo = FormattaData(text(), CodiceTasto(event->key()));
    if (nuovo == QLatin1String("errore1")) {
        selectAll();
    } else if (nuovo == QLatin1String("errore2")) {
        // Start 3, length 3 covers the month and the slash after it; errore3 selects from the
        // year's first character on.
        setSelection(3, 3);
    } else if (nuovo == QLatin1String("errore3")) {
        setSelection(6, 3);
    } else {
        if (nuovo != text())
            setText(nuovo);
        setCursorPosition(nuovo.length());
    }
}
