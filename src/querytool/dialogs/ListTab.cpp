/*
 * Lists the tables that TabelleDatabase returns for the database and lets the user pick one.
 * "Apri" or a double-click on an item closes with 1 and "Annulla" closes with 2. The caller then
 * reads the picked name from NomeScelto.
 */
#include "querytool/dialogs/ListTab.h"
#include "querytool/dialogs/DialoghiComuni.h"
#include "querytool/dialogs/RigaBottoni.h"
#include "fw/ui/Protetto.h"
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TListTabForm::TListTabForm(QWidget* Owner, fw::Database* Database, const QString& Ditta) : TDialogoRisultato(Owner, 2)
{
    setWindowTitle(QStringLiteral("Elenco tabelle - Ditta: ") + Ditta);
    auto* l = new QVBoxLayout(this);
    ListBox1 = new QListWidget(this);
    ListBox1->addItems(TabelleDatabase(Database));
    // Preselecting the first name means "Apri" returns a name straight away; with an empty list
    // nothing is current.
    if (ListBox1->count() > 0) ListBox1->setCurrentRow(0);
    l->addWidget(ListBox1);
    ButtonApri = new QPushButton(QStringLiteral("Apri"), this);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    auto* lb = RigaADestra({ButtonApri, ButtonAnnulla});
    l->addLayout(lb);
    connect(ButtonApri, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { ButtonApriClick(); }); });
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAnnullaClick(); });
    });
    connect(ListBox1, &QListWidget::itemDoubleClicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonApriClick(); });
    });
    resize(260, 360);
    InvioSoloSu(this, ButtonApri);
}

TListTabForm::~TListTabForm() = default;

QString TListTabForm::NomeScelto() const
{
    const QListWidgetItem* i = ListBox1->currentItem();
    // Empty when no item is current, e.g. when the database listed no tables.
    return i ? i->text() : QString();
}

void TListTabForm::ButtonApriClick()
{
    chiudi(1);
}

void TListTabForm::ButtonAnnullaClick()
{
    chiudi(2);
}
