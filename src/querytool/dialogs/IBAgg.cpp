/*
 * Builds the definition rows that add a joined table to a query. A table confirmed in the table
 * list fills EditNomeTabella, whose change rebuilds two working lists. TabQuTmp1 holds the field
 * pairs that join it, and TabQuTmp2 holds every field of the table with a 0/1 mark for being
 * carried. Each button edits those lists and then aggiornaGriglie redraws both grids from them.
 * Riporta checks the lists, appends the rows to Nuove in a fixed order and closes with 1. Only
 * Riporta writes to Nuove.
 */
#include "querytool/dialogs/IBAgg.h"
#include "querytool/dialogs/ListTab.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include "querytool/dialogs/RigaBottoni.h"
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// setItem takes ownership of the new item and replaces any item already in that cell.
void cella(QTableWidget* g, int r, int c, const QString& t)
{
    g->setItem(r, c, new QTableWidgetItem(t));
}

// Text fields of either kind join each other.
bool stessoTipo(fw::FieldType a, fw::FieldType b)
{
    return a == b || (fw::isTextType(a) && fw::isTextType(b));
}

// Exact, case-sensitive match on the name; Unknown when no field has it.
fw::FieldType tipoIn(const fw::FieldDefs& Campi, const QString& Nome)
{
    for (const fw::FieldDef& d : Campi)
        if (d.name == Nome) return d.type;
    return fw::FieldType::Unknown;
}

} // namespace

// Starts at 0, so Chiudi or closing the window gives 0.
TIBAggForm::TIBAggForm(QWidget* Owner, const QString& Ditta, fw::Database* Database, const QString& TabellaPrincipale,
                       const TRigheDefinizione& Righe, TRigheDefinizione& Nuove, const QString& Alias)
    : TDialogoRisultato(Owner, 0), m_ditta(Ditta), m_db(Database), m_principale(TabellaPrincipale), m_righe(Righe), m_nuove(Nuove),
      m_alias(Alias)
{
    setWindowTitle(QStringLiteral("Aggiungi tabella - Ditta: ") + Ditta);
    auto* l = new QVBoxLayout(this);
    auto* lt = new QHBoxLayout;
    ButtonTabella = new QPushButton(QStringLiteral("Tabella da aggiungere"), this);
    EditNomeTabella = new QLineEdit(this);
    EditNomeTabella->setReadOnly(true);
    ButtonChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    lt->addWidget(ButtonTabella);
    lt->addWidget(EditNomeTabella, 1);
    lt->addWidget(ButtonChiudi);
    l->addLayout(lt);

    PanelCollegamento = new QWidget(this);
    auto* lp = new QGridLayout(PanelCollegamento);
    lp->setContentsMargins(0, 0, 0, 0);
    EditNomeCampiTabPrincipale = new QComboBox(PanelCollegamento);
    // Only field rows of the definition can be the main side; their names may carry an alias, as
    // "B.CODICE", which tipoPrincipale resolves.
    for (const TRigaDefinizione& r : Righe)
        if (r.Mostra == Mostra::Nascosto || r.Mostra == Mostra::Visibile) EditNomeCampiTabPrincipale->addItem(r.Nome);
    EditNomeCampiTabCollegata = new QComboBox(PanelCollegamento);
    ButtonAggiungiCollegamento = new QPushButton(QStringLiteral("Aggiungi alla tabella"), PanelCollegamento);
    ButtonAzzeraCollegamenti = new QPushButton(QStringLiteral("Azzera collegamenti"), PanelCollegamento);
    // The second title stays empty until a table is chosen, when it becomes that table's name.
    GridCollegamenti = GrigliaScelta(PanelCollegamento, {TabellaPrincipale, QString()});
    GridCollegamenti->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // Column M shows each field's 0/1 carry mark.
    GridCampi = GrigliaScelta(PanelCollegamento, {QStringLiteral("Campi da visualizzare"), QStringLiteral("M")});
    GridCampi->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    GridCampi->setColumnWidth(1, 30);
    ButtonSelezionaTutto = new QPushButton(QStringLiteral("Seleziona Tutto"), PanelCollegamento);
    ButtonDeselezionaTutto = new QPushButton(QStringLiteral("Deseleziona Tutto"), PanelCollegamento);
    auto* modo = new QGroupBox(QStringLiteral("Join"), PanelCollegamento);
    auto* lm = new QHBoxLayout(modo);
    RadioLeft = new QRadioButton(QStringLiteral("Left"), modo);
    RadioRight = new QRadioButton(QStringLiteral("Right (con buchi)"), modo);
    RadioLeft->setChecked(true);
    lm->addWidget(RadioLeft);
    lm->addWidget(RadioRight);
    ButtonRiporta = new QPushButton(QStringLiteral("Riporta"), PanelCollegamento);
    ButtonAnnulla = new QPushButton(QStringLiteral("Annulla"), PanelCollegamento);

    lp->addWidget(new QLabel(QStringLiteral("Campo tabella principale"), PanelCollegamento), 0, 0);
    lp->addWidget(new QLabel(QStringLiteral("Campo tabella da aggiungere"), PanelCollegamento), 0, 1);
    lp->addWidget(EditNomeCampiTabPrincipale, 1, 0);
    lp->addWidget(EditNomeCampiTabCollegata, 1, 1);
    auto* lc = new QHBoxLayout;
    lc->addWidget(ButtonAggiungiCollegamento);
    lc->addWidget(ButtonAzzeraCollegamenti);
    lc->addStretch();
    lp->addLayout(lc, 2, 0, 1, 2);
    lp->addWidget(GridCollegamenti, 3, 0);
    lp->addWidget(GridCampi, 3, 1);
    auto* ls = new QHBoxLayout;
    ls->addWidget(modo);
    ls->addStretch();
    ls->addWidget(ButtonSelezionaTutto);
    ls->addWidget(ButtonDeselezionaTutto);
    lp->addLayout(ls, 4, 0, 1, 2);
    auto* lb = RigaADestra({ButtonRiporta, ButtonAnnulla});
    lp->addLayout(lb, 5, 0, 1, 2);
    lp->setRowStretch(3, 1);
    l->addWidget(PanelCollegamento, 1);

    connect(ButtonTabella, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonTabellaClick(); });
    });
    connect(EditNomeTabella, &QLineEdit::textChanged, this, [this] {
        fw::ui::eseguiProtetto([&] { EditNomeTabellaChange(); });
    });
    connect(ButtonAggiungiCollegamento, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAggiungiCollegamentoClick(); });
    });
    connect(ButtonAzzeraCollegamenti, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAzzeraCollegamentiClick(); });
    });
    connect(ButtonSelezionaTutto, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonSelezionaTuttoClick(); });
    });
    connect(ButtonDeselezionaTutto, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonDeselezionaTuttoClick(); });
    });
    // cellDoubleClicked also passes the column; only the row is used.
    connect(GridCampi, &QTableWidget::cellDoubleClicked, this, [this](int r) {
        fw::ui::eseguiProtetto([&] { GridCampiDblClick(r); });
    });
    connect(ButtonRiporta, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonRiportaClick(); });
    });
    connect(ButtonAnnulla, &QPushButton::clicked, this, [this] {
        fw::ui::eseguiProtetto([&] { ButtonAnnullaClick(); });
    });
    connect(ButtonChiudi, &QPushButton::clicked, this, [this] { fw::ui::eseguiProtetto([&] { chiudi(0); }); });
    // Until a table is chosen only the table row is visible and the dialog is small.
    mostraCollegamento(false);
    InvioSoloSu(this, nullptr);
}

TIBAggForm::~TIBAggForm() = default;

void TIBAggForm::mostraCollegamento(bool Visibile)
{
    PanelCollegamento->setVisible(Visibile);
    if (Visibile) {
        setMinimumHeight(0);
        resize(640, 480);
    } else {
        resize(520, 120);
    }
}

void TIBAggForm::aggiornaGriglie()
{
    // The row count is set first so every setItem below lands inside the grid.
    GridCollegamenti->setRowCount(int(TabQuTmp1.size()));
    for (int i = 0; i < TabQuTmp1.size(); ++i) {
        cella(GridCollegamenti, i, 0, TabQuTmp1[i].NomeCampo1);
        cella(GridCollegamenti, i, 1, TabQuTmp1[i].NomeCampo2);
    }
    GridCampi->setRowCount(int(TabQuTmp2.size()));
    for (int i = 0; i < TabQuTmp2.size(); ++i) {
        cella(GridCampi, i, 0, TabQuTmp2[i].NomeCampo);
        cella(GridCampi, i, 1, QString::number(TabQuTmp2[i].Mostra));
    }
}

void TIBAggForm::ButtonTabellaClick()
{
    // The list runs through MostraLista (tests) or modally. Only a confirmed choice sets the name,
    // and that change runs EditNomeTabellaChange.
    TListTabForm lista(this, m_db, m_ditta);
    EseguiDialogo(lista, MostraLista);
    if (lista.Risultato == 1) EditNomeTabella->setText(lista.NomeScelto());
}

void TIBAggForm::EditNomeTabellaChange()
{
    // Any change of name drops the pairs and marks of the previous table before anything else.
    TabQuTmp1.clear();
    TabQuTmp2.clear();
    m_campiCollegata.clear();
    EditNomeCampiTabCollegata->clear();
    const QString nome = EditNomeTabella->text();
    if (nome.isEmpty()) {
        aggiornaGriglie();
        mostraCollegamento(false);
        return;
    }
    QString rifiuto;
    // The main table is compared ignoring case. Joined tables are compared exactly on the part of
    // the row name before " = ", so a row "CLIENTI = B" refuses "CLIENTI".
    if (nome.compare(m_principale, Qt::CaseInsensitive) == 0) {
        rifiuto = QStringLiteral("Tabella gia presente nella Query come tabella principale!");
    } else {
        // The joined tables live in the company database: their path is empty.
        for (const TRigaDefinizione& r : m_righe)
            if (Mostra::intestazione(r.Mostra) && r.Nome.section(QStringLiteral(" = "), 0, 0) == nome
                && r.Condizione.isEmpty())
                rifiuto = QStringLiteral("Tabella gia presente nella Query!");
    }
    if (!rifiuto.isEmpty()) {
        fw::ui::Messages::information(rifiuto);
        // Clearing the name fires this handler again with an empty name, which empties the grids
        // and hides the panel.
        EditNomeTabella->clear();
        return;
    }
    // A table that cannot be read gives no fields, so the panel opens with an empty combo and
    // field grid.
    m_campiCollegata = CampiTabella(m_db, nome);
    for (const fw::FieldDef& d : m_campiCollegata) {
        EditNomeCampiTabCollegata->addItem(d.name);
        TabQuTmp2 << TCampoDaRiportare{d.name, 0};
    }
    GridCollegamenti->setHorizontalHeaderLabels({m_principale, nome});
    aggiornaGriglie();
    mostraCollegamento(true);
}

// Type of a field of the definition: of the main table, or of a joined table
// when the name carries its alias.
fw::FieldType TIBAggForm::tipoPrincipale(const QString& Nome) const
{
    // A name such as "B.CODICE" is looked up through the row "<table> = B": for "CLIENTI = B" the
    // type of CODICE is read from CLIENTI. A name with no joined table under that letter gives
    // Unknown.
    if (Nome.size() > 2 && Nome[1] == QLatin1Char('.')) {
        const QString fine = QStringLiteral(" = ") + Nome[0];
        for (const TRigaDefinizione& r : m_righe)
            if (Mostra::intestazione(r.Mostra) && r.Nome.endsWith(fine))
                return tipoIn(CampiTabella(m_db, r.Nome.left(r.Nome.size() - fine.size())), Nome.mid(2));
        return fw::FieldType::Unknown;
    }
    // Each call reads the table's fields again through CampiTabella.
    return tipoIn(CampiTabella(m_db, m_principale), Nome);
}

void TIBAggForm::ButtonAggiungiCollegamentoClick()
{
    const QString principale = EditNomeCampiTabPrincipale->currentText();
    const QString collegato = EditNomeCampiTabCollegata->currentText();
    // With either combo empty nothing is added and no message is shown.
    if (principale.isEmpty() || collegato.isEmpty()) return;
    if (!stessoTipo(tipoPrincipale(principale), tipoIn(m_campiCollegata, collegato))) {
        fw::ui::Messages::information(QStringLiteral("I campi da collegare devono essere dello stesso tipo!"));
        return;
    }
    TabQuTmp1 << TCollegamento{principale, collegato};
    aggiornaGriglie();
}

void TIBAggForm::ButtonAzzeraCollegamentiClick()
{
    // Only the pairs are cleared; the carry marks stay.
    if (!fw::ui::Messages::askYesNo(QStringLiteral("Azzero i collegamenti presenti?"))) return;
    TabQuTmp1.clear();
    aggiornaGriglie();
}

void TIBAggForm::ButtonSelezionaTuttoClick()
{
    for (TCampoDaRiportare& c : TabQuTmp2) c.Mostra = 1;
    aggiornaGriglie();
}

void TIBAggForm::ButtonDeselezionaTuttoClick()
{
    for (TCampoDaRiportare& c : TabQuTmp2) c.Mostra = 0;
    aggiornaGriglie();
}

void TIBAggForm::GridCampiDblClick(int Riga)
{
    // Row indexes outside the list are ignored.
    if (Riga < 0 || Riga >= TabQuTmp2.size()) return;
    TabQuTmp2[Riga].Mostra = TabQuTmp2[Riga].Mostra == 1 ? 0 : 1;
    aggiornaGriglie();
    // Keeps the toggled row selected after the grid is refilled.
    GridCampi->selectRow(Riga);
}

void TIBAggForm::ButtonRiportaClick()
{
    const QString tabella = EditNomeTabella->text();
    QString rifiuto;
    bool daRiportare = false;
    for (const TCampoDaRiportare& c : TabQuTmp2) daRiportare = daRiportare || c.Mostra == 1;
    // The first failing check, in this order (table, pair, carried field), is the one shown.
    if (tabella.isEmpty() || tabella == QLatin1String("*.db"))
        rifiuto = QStringLiteral("Si prega di scegliere una tabella da collegare!!");
    else if (TabQuTmp1.isEmpty())
        rifiuto = QStringLiteral("Si prega di creare almeno un collegamento!!");
    else if (!daRiportare)
        rifiuto = QStringLiteral("Si prega di scegliere almeno un campo da visualizzare!!");
    if (!rifiuto.isEmpty()) {
        fw::ui::Messages::information(rifiuto);
        return;
    }
    // With Alias "B." the letter is "B", so the table row reads "ORDINI = B".
    const QString lettera = m_alias.left(1);
    m_nuove << TRigaDefinizione{0, tabella + QStringLiteral(" = ") + lettera,
                                RadioRight->isChecked() ? Mostra::RightJoin : Mostra::LeftJoin, QString()};
    for (const TCollegamento& c : TabQuTmp1)
        m_nuove << TRigaDefinizione{0, m_alias + c.NomeCampo2, Mostra::Coppia, c.NomeCampo1};
    for (const TCampoDaRiportare& c : TabQuTmp2)
        if (c.Mostra == 1) m_nuove << TRigaDefinizione{0, m_alias + c.NomeCampo, Mostra::Visibile, QString()};
    chiudi(1);
}

void TIBAggForm::ButtonAnnullaClick()
{
    // Clearing the name triggers the reset through textChanged and hides the panel, while the
    // dialog stays open for another table.
    EditNomeTabella->clear();
}
