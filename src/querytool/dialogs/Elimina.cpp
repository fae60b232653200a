/*
 * Lists the joined tables of the definition rows in a combo box and closes with 1 on OK or 2 on
 * Annulla. The caller reads the chosen name from EditNomeTabella after the modal show. With no
 * joined table the combo stays empty.
 */
#include "querytool/dialogs/Elimina.h"
#include "querytool/dialogs/RigaBottoni.h"
#include "fw/ui/Protetto.h"
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The initial 2 makes closing the window count as Annulla.
TEliminaForm::TEliminaForm(QWidget* Owner, const TRigheDefinizione& Righe, const QString& Ditta) : TDialogoRisultato(Owner, 2)
{
    setWindowTitle(QStringLiteral("Elimina tabella collegata - Ditta: ") + Ditta);
    auto* l = new QVBoxLayout(this);
    l->addWidget(new QLabel(QStringLiteral("Tabella da eliminare:"), this));
    EditNomeTabella = new QComboBox(this);
    // Left and right joins alike: both are joined tables that can be removed.
    for (const TRigaDefinizione& r : Righe)
        if (Mostra::intestazione(r.Mostra)) EditNomeTabella->addItem(r.Nome);
    l->addWidget(EditNomeTabella);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    CancelBtn = new QPushButton(QStringLiteral("Annulla"), this);
    auto* lb = RigaADestra({OKBtn, CancelBtn});
    l->addLayout(lb);
    connect(OKBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { OKBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { CancelBtnClick(); }); });
    // The width is fixed, and the height is whatever the label, combo and button row need.
    resize(320, sizeHint().height());
    InvioSoloSu(this, OKBtn);
}

TEliminaForm::~TEliminaForm() = default;

void TEliminaForm::OKBtnClick()
{
    chiudi(1);
}

void TEliminaForm::CancelBtnClick()
{
    chiudi(2);
}
