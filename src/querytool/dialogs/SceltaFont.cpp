/*
 * Shows a modal font choice that embeds Qt's font widget, without its own buttons, and adds a
 * colour swatch with a button that opens the colour dialog. The chosen colour is held in a local
 * copy and painted on the swatch. Font and Colore are written only when the dialog ends through
 * OK, so Annulla or closing the window leaves both as they were.
 */
#include "querytool/dialogs/SceltaFont.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QColorDialog>
#include <QDialog>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Paints the swatch through a style sheet; Colore.name() gives the #rrggbb form, so any alpha of
// the colour does not show on the swatch.
void coloraCampione(QLabel* Campione, const QColor& Colore)
{
    Campione->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(Colore.name()));
}

} // namespace

bool ScegliFont(QWidget* Padre, QFont& Font, QColor& Colore)
{
    QDialog d(Padre);
    d.setWindowTitle(QStringLiteral("Carattere"));
    auto* l = new QVBoxLayout(&d);
    // Qt's font dialog has no colour: it is embedded, with a colour choice beside it.
    auto* fonti = new QFontDialog(Font, &d);
    // Qt::Widget makes the font dialog a child widget inside the layout instead of a separate
    // window, and NoButtons removes its own buttons so only the outer OK and Annulla answer.
    fonti->setWindowFlags(Qt::Widget);
    fonti->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    l->addWidget(fonti);
    auto* riga = new QHBoxLayout;
    auto* campione = new QLabel(&d);
    campione->setFixedSize(40, 20);
    // An invalid incoming colour starts both the swatch and the result at black, so accepting
    // without touching the colour writes black back into Colore.
    QColor scelto = Colore.isValid() ? Colore : QColor(Qt::black);
    coloraCampione(campione, scelto);
    auto* colore = new QPushButton(QStringLiteral("Colore..."), &d);
    riga->addWidget(new QLabel(QStringLiteral("Colore:"), &d));
    riga->addWidget(campione);
    riga->addWidget(colore);
    riga->addStretch();
    l->addLayout(riga);
    auto* ok = new QPushButton(QStringLiteral("OK"), &d);
    auto* annulla = new QPushButton(QStringLiteral("Annulla"), &d);
    l->addLayout(RigaADestra({ok, annulla}));
    // Called here because every button of the dialog, the colour button included, already exists
    // as a child of d.
    InvioSoloSu(&d, ok);
    QObject::connect(ok, &QPushButton::clicked, &d, &QDialog::accept);
    QObject::connect(annulla, &QPushButton::clicked, &d, &QDialog::reject);
    // The lambda captures scelto and campione by reference; it can run only during d.exec(), while
    // those locals exist.
    QObject::connect(colore, &QPushButton::clicked, &d, [&] {
        const QColor c = QColorDialog::getColor(scelto, &d, QStringLiteral("Colore"));
        // A cancelled colour dialog returns an invalid colour, which keeps the previous choice and
        // swatch.
        if (!c.isValid()) return;
        scelto = c;
        coloraCampione(campione, scelto);
    });
    if (d.exec() != QDialog::Accepted) return false;
    Font = fonti->currentFont();
    Colore = scelto;
    return true;
}
