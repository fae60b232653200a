// The joined-table, visible-fields, advanced and lock dialogs: each driven on
// its own, and through the query form's commands with the real dialogs.
#include "QueryForm.h"
#include "querytool/dialogs/BloccaQ.h"
#include "querytool/form/DialoghiTabelle.h"
#include "querytool/dialogs/ElabAvan.h"
#include "querytool/dialogs/Elimina.h"
#include "querytool/dialogs/IBAgg.h"
#include "querytool/dialogs/IBCamVis.h"
#include "querytool/form/IBLqueryView.h"
#include "querytool/dialogs/ListTab.h"
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTest>

using namespace querytest;

// Lets googletest print a QString in a failed expectation as quoted text, so a mismatch, such as
// the captions in Aperti, reads as words.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// The stored form of the key "abc123". It is kept as a literal so lock rows can be compared
// without calling CriptaChiave again; the CriptaChiave test checks that the two agree.
const char* const kChiaveAbc = "156 159 156 204 207 204";   // CriptaChiave("abc123")
// Shown when OK closes a keyed lock without a valid key: a keyed lock asked for with no key typed,
// or a wrong key followed by the boxes being forced.
const QString kNonValida = QStringLiteral("Impossibile proseguire: Chiave non valida");

// A lock row as the dialog writes it. The name and Mostra::Blocco are fixed. Condizione holds the
// key's transform for a keyed lock, or stays empty for a simple one. Numero defaults to 9, the
// number given here to lock rows that already exist.
TRigaDefinizione blocco(const QString& Condizione, int Numero = 9)
{
    return {Numero, QStringLiteral("QUERY BLOCCATA"), Mostra::Blocco, Condizione};
}

// What each dialog does when the form opens it.
struct Guida {
    // Each member is optional: an empty one leaves that kind of dialog as the form opened it, so a
    // test sets only the dialogs it drives.
    std::function<void(TIBAggForm&)> Agg;
    std::function<void(TListTabForm&)> Lista;
    std::function<void(TEliminaForm&)> Elimina;
    std::function<void(TElabAvanForm&)> Elab;
    std::function<void(TIBCamVisForm&)> CamVis;
    std::function<void(TBloccaQForm&)> Blocca;
    QStringList Aperti;   // captions, in order

    // Called for every dialog the form shows. The caption is recorded before any action runs, so
    // Aperti also lists dialogs opened from inside another: the table list, opened from the add
    // dialog, comes after it.
    void operator()(QDialog& d)
    {
        Aperti << d.windowTitle();
        // dynamic_cast yields null for any other dialog type, so only the action written for this
        // dialog's type runs.
        if (auto* x = dynamic_cast<TIBAggForm*>(&d); x && Agg) Agg(*x);
        if (auto* x = dynamic_cast<TListTabForm*>(&d); x && Lista) Lista(*x);
        if (auto* x = dynamic_cast<TEliminaForm*>(&d); x && Elimina) Elimina(*x);
        if (auto* x = dynamic_cast<TElabAvanForm*>(&d); x && Elab) Elab(*x);
        if (auto* x = dynamic_cast<TIBCamVisForm*>(&d); x && CamVis) CamVis(*x);
        if (auto* x = dynamic_cast<TBloccaQForm*>(&d); x && Blocca) Blocca(*x);
    }
};

// Puts the real table dialogs on the form with guida as the hook that drives them; tests change
// guida's members between commands to script each dialog in turn.
class DialoghiTabelle : public QueryForm {
protected:
    void SetUp() override
    {
        QueryForm::SetUp();
        // The lambda reaches guida through this, so members reassigned later in a test are the
        // ones used when the next dialog opens.
        InstallaDialoghiTabelle(*form, [this](QDialog& d) { guida(d); });
    }
    // Joins CODIVA on ANAMAG.CODIVA carrying ALIQUOTA, picked from the table list.
    void aggiungiCodiva(bool Right = false)
    {
        // Picks CODIVA by its exact name. value(0) gives a null item when the name is missing, so
        // setCurrentItem then selects nothing.
        guida.Lista = [](TListTabForm& l) {
            l.ListBox1->setCurrentItem(l.ListBox1->findItems(QStringLiteral("CODIVA"), Qt::MatchExactly).value(0));
            l.ButtonApri->click();
        };
        // The whole join as a person does it: ButtonTabella opens the table list (driven by
        // Lista), the pair main CODIVA = joined CODICE is added, grid row 2 is double-clicked to
        // carry a field, the join side is set and ButtonRiporta writes the rows. With Right false
        // this yields "CODIVA = A" with Mostra 9, "A.CODICE" with 8 and condition CODIVA, and
        // "A.ALIQUOTA" with 1.
        guida.Agg = [Right](TIBAggForm& a) {
            a.ButtonTabella->click();
            a.EditNomeCampiTabPrincipale->setCurrentText(QStringLiteral("CODIVA"));
            a.EditNomeCampiTabCollegata->setCurrentText(QStringLiteral("CODICE"));
            a.ButtonAggiungiCollegamento->click();
            a.GridCampiDblClick(2);   // ALIQUOTA
            (Right ? a.RadioRight : a.RadioLeft)->setChecked(true);
            a.ButtonRiporta->click();
        };
        // Runs the form's command; the add dialog it opens reaches Agg through guida.
        form->ButtonAggiungiTClick();
    }
    // Takes the button as a pointer to member of TElabAvanForm, so one helper serves every entry
    // of the advanced menu. The dialog the chosen entry leads to is then driven by its own member
    // of guida.
    void scegliAvanzato(QPushButton* TElabAvanForm::*Bottone)
    {
        guida.Elab = [Bottone](TElabAvanForm& e) { (e.*Bottone)->click(); };
        form->ButtonElabAvanzateClick();
    }
    Guida guida;
};

} // namespace

// Checks the shape of CriptaChiave's output: one decimal number per character, separated by
// blanks. "Zòrro9" gives six numbers for six characters, so ò counts as a single byte. A
// one-character key ends with a blank, and an empty key gives an empty text.
TEST(CriptaChiave, EachByteWithItsPredecessorAsDecimalNumbers)
{
    struct Caso {
        QString chiave, attesa;
    };
    const Caso casi[] = {
        {QStringLiteral("abc123"), QString::fromLatin1(kChiaveAbc)},
        {QStringLiteral("Zòrro9"), QStringLiteral("167 133 13 141 156 192")},   // a byte above 127
        {QStringLiteral("A"), QStringLiteral("190 ")},                          // one byte keeps its blank
        {QString(), QString()},
    };
    for (const Caso& c : casi) EXPECT_EQ(CriptaChiave(c.chiave), c.attesa) << c.chiave.toStdString();
    // A six-character key of mixed characters must split into exactly six fields, with no trailing
    // blank, and each must parse as an integer no greater than 255.
    const QStringList numeri = CriptaChiave(QStringLiteral("Xy7#k!")).split(QLatin1Char(' '));
    ASSERT_EQ(numeri.size(), 6);
    for (const QString& n : numeri) {
        bool ok = false;
        EXPECT_LE(n.toInt(&ok), 255);
        EXPECT_TRUE(ok) << n.toStdString();
    }
}

// Covers every move between no lock, a simple lock and a keyed lock. Each case builds the rows,
// types and accepts a key if one is given, sets the two boxes and presses OK. It then checks the
// messages, the bloccata flag written back and the rows.
TEST_F(QueryDb, LockDialogTransitions)
{
    struct Caso {
        const char* nome;
        const char* iniziale;   // lock row's Condizione; nullptr: no lock
        const char* chiave;     // typed and accepted; nullptr: none
        bool bloccata, conChiave;
        bool forza;             // ticks set directly, past disabled boxes
        const char* attesa;     // lock row's Condizione; nullptr: no lock row
        QStringList messaggi;
    };
    const char* const no = nullptr;
    const Caso casi[] = {
        {"none to simple", no, no, true, false, false, "", {}},
        {"none to keyed", no, "abc123", true, true, false, kChiaveAbc, {"Nuova chiave corretta"}},
        {"none to keyed without key", no, no, true, true, false, no, {kNonValida}},
        {"simple to none", "", no, false, false, false, no, {}},
        {"simple to keyed", "", "abc123", true, true, false, kChiaveAbc, {"Nuova chiave corretta"}},
        {"keyed to simple", kChiaveAbc, "abc123", true, false, false, "", {}},
        {"keyed to none", kChiaveAbc, "abc123", false, false, false, no, {}},
        {"keyed kept without key", kChiaveAbc, no, false, false, false, kChiaveAbc, {}},
        {"keyed to none, wrong key", kChiaveAbc, "xyz789", false, false, true, kChiaveAbc,
         {"Chiave Errata", kNonValida}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        messaggi->clear();
        // These rows are numbered 1 and 4, so a lock row added here gets 5, one past the last
        // number, while an existing lock row keeps its 9 (see the expected rows below).
        TRigheDefinizione righe{{1, "CODICE", 1, ""}, {4, "UDM", 0, ""}};
        if (c.iniziale) righe << blocco(QString::fromLatin1(c.iniziale));
        // Passed by reference: the dialog sets it on OK, and it must end true exactly when a lock
        // row is left.
        bool bloccata = c.iniziale != nullptr;
        TBloccaQForm d(nullptr, bloccata, QStringLiteral("DEMO"), righe);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Elaborazione Blocco/Sblocco query - Ditta: DEMO"));
        if (c.chiave) {
            d.EditChiave->setText(QString::fromLatin1(c.chiave));
            d.ButtonAccettaChiave->click();
        }
        // Without forza a box is clicked only when its state differs, so its handlers run as on a
        // real click. forza uses setChecked, which changes a disabled box where click would do
        // nothing.
        auto imposta = [&](QCheckBox* b, bool v) {
            if (c.forza) b->setChecked(v);
            else if (b->isChecked() != v) b->click();
        };
        // Order matters. The lock box is ticked before the key box, and unticked only after the
        // key box is cleared, because a keyed lock keeps the lock box disabled until its key box
        // is unticked (see the next test).
        if (c.bloccata) imposta(d.CheckQueryBloccata, true);
        imposta(d.CheckBloccoConChiave, c.conChiave);
        if (!c.bloccata) imposta(d.CheckQueryBloccata, false);
        d.OKBtn->click();
        // The wrong-key case gets two messages: the refusal of the key when it is accepted, then
        // kNonValida when OK meets a keyed lock with no valid key. The rows keep the old key.
        EXPECT_EQ(messaggi->texts(), c.messaggi);
        EXPECT_EQ(bloccata, c.attesa != nullptr);
        TRigheDefinizione attese{{1, "CODICE", 1, ""}, {4, "UDM", 0, ""}};
        if (c.attesa) attese << blocco(QString::fromLatin1(c.attesa), c.iniziale ? 9 : 5);
        EXPECT_EQ(righe, attese);
        // The typed key is never shown.
        for (const QString& m : messaggi->texts()) EXPECT_FALSE(c.chiave && m.contains(QString::fromLatin1(c.chiave)));
    }
}

// One dialog over a keyed lock whose stored key is the transform of "aaaaaa". Every typed key is
// refused, each with its own message, and ChiaveValida stays false.
TEST_F(QueryDb, LockDialogKeyChecksAndItsState)
{
    struct Caso {
        QString chiave, messaggio;
    };
    const Caso casi[] = {
        {"", "Inserire una chiave"},
        {"abc12", "La chiave inserita deve essere composta da sei caratteri!"},
        {"aaaaaa", "Impossibile inserire una chiave con tutti i caratteri uguali!"},
        {"xyz789", "Chiave Errata"},
    };
    // The stored key is the transform of six equal characters: refused before
    // any transform is compared.
    TRigheDefinizione righe{{1, "CODICE", 1, ""}, blocco(CriptaChiave(QStringLiteral("aaaaaa")))};
    // An existing keyed lock opens with both boxes ticked and disabled, the key panel shown and
    // the key typed as a password, so nothing can change until its key is accepted.
    bool bloccata = true;
    TBloccaQForm d(nullptr, bloccata, QStringLiteral("DEMO"), righe);
    EXPECT_TRUE(d.CheckQueryBloccata->isChecked());
    EXPECT_FALSE(d.CheckQueryBloccata->isEnabled());
    EXPECT_TRUE(d.CheckBloccoConChiave->isChecked());
    EXPECT_FALSE(d.CheckBloccoConChiave->isEnabled());
    EXPECT_FALSE(d.PanelChiave->isHidden());
    EXPECT_EQ(d.EditChiave->echoMode(), QLineEdit::Password);
    // The same dialog serves every attempt: a refused key leaves it ready for another.
    for (const Caso& c : casi) {
        messaggi->clear();
        d.EditChiave->setText(c.chiave);
        d.ButtonAccettaChiave->click();
        EXPECT_EQ(messaggi->texts(), QStringList{c.messaggio});
        EXPECT_FALSE(d.ChiaveValida);
    }

    // The right key unlocks the key box and freezes the edit.
    righe = {{1, "CODICE", 1, ""}, blocco(QString::fromLatin1(kChiaveAbc))};
    // With the right key no message is shown. The edit turns read-only and the accept button is
    // disabled, so the accepted key cannot be swapped, and the key box is enabled. Unticking it
    // hides the panel and enables the lock box.
    TBloccaQForm k(nullptr, bloccata, QStringLiteral("DEMO"), righe);
    messaggi->clear();
    k.EditChiave->setText(QStringLiteral("abc123"));
    k.ButtonAccettaChiave->click();
    EXPECT_TRUE(messaggi->texts().isEmpty());
    EXPECT_TRUE(k.EditChiave->isReadOnly());
    EXPECT_FALSE(k.ButtonAccettaChiave->isEnabled());
    EXPECT_TRUE(k.CheckBloccoConChiave->isEnabled());
    k.CheckBloccoConChiave->click();
    EXPECT_TRUE(k.PanelChiave->isHidden());
    EXPECT_TRUE(k.CheckQueryBloccata->isEnabled());

    // A simple lock hides the key box; Cancel changes nothing.
    righe = {{1, "CODICE", 1, ""}, blocco("")};
    // A simple lock has no visible key box. Unticking the lock and then pressing Cancel gives
    // Risultato 2 and leaves both the flag and the rows as they were.
    TBloccaQForm s(nullptr, bloccata, QStringLiteral("DEMO"), righe);
    EXPECT_TRUE(s.CheckBloccoConChiave->isHidden());
    s.CheckQueryBloccata->click();
    s.CancelBtn->click();
    EXPECT_EQ(s.Risultato, 2);
    EXPECT_TRUE(bloccata);
    EXPECT_EQ(righe.size(), 2);

    // A new key changed after its acceptance must be accepted again.
    bloccata = false;
    righe = {{1, "CODICE", 1, ""}};
    TBloccaQForm n(nullptr, bloccata, QStringLiteral("DEMO"), righe);
    n.CheckQueryBloccata->click();
    n.CheckBloccoConChiave->click();
    n.EditChiave->setText(QStringLiteral("abc123"));
    n.ButtonAccettaChiave->click();
    // Gives focus and moves the cursor to the end without selecting, so backspace removes the last
    // character as a key press would; the changed text drops the acceptance.
    n.EditChiave->setFocus();
    n.EditChiave->end(false);
    n.EditChiave->backspace();
    EXPECT_FALSE(n.ChiaveValida);
}

// Builds the menu with each state (bloccata, affiancata, catena, livello) and presses one entry. A
// refusal shows its message and keeps the menu open; an accepted entry writes its keyword into
// comando. The cases show, for example, that EliminaSuccessiva needs a chain, a livello above 0
// and no lock.
TEST_F(QueryDb, AdvancedMenuRefusalsAndKeywords)
{
    struct Caso {
        bool bloccata, affiancata, catena;
        int livello;
        QPushButton* TElabAvanForm::*bottone;
        const char* messaggio;   // nullptr: accepted
        const char* parola;
    };
    using F = TElabAvanForm;
    const Caso casi[] = {
        {true, false, false, 0, &F::ButtonCampiVisibili, "Attenzione: operazione non possibile, la Query è bloccata!", ""},
        {false, false, true, 1, &F::ButtonCampiVisibili, "Attenzione: operazione non possibile, la Query è successiva!", ""},
        {false, false, false, 0, &F::ButtonCampiVisibili, nullptr, "CampiVisibili"},
        {true, true, false, 0, &F::ButtonBloccaQuery, "Attenzione: operazione non possibile, la Query è affiancata!", ""},
        {true, false, false, 0, &F::ButtonBloccaQuery, nullptr, "BloccaQuery"},
        {false, false, false, 0, &F::ButtonAggiungiAffiancata,
         "Attenzione: operazione non possibile, la Query deve essere bloccata!", ""},
        {true, true, false, 0, &F::ButtonAggiungiAffiancata, nullptr, "QueryAffiancata"},
        {true, false, false, 0, &F::ButtonTogliAffiancata,
         "Attenzione: operazione non possibile, la Query deve avere almeno un affiancamento!", ""},
        {true, true, false, 0, &F::ButtonTogliAffiancata, nullptr, "TogliQueryAffiancata"},
        {false, false, false, 2, &F::ButtonPassaPrecedente,
         "Attenzione: operazione non possibile, la Query non è successiva!", ""},
        {false, false, true, 0, &F::ButtonPassaPrecedente,
         "Attenzione: operazione non possibile, nessuna query precedente!", ""},
        {false, false, true, 1, &F::ButtonPassaPrecedente, nullptr, "PassaPrecedente"},
        {true, true, false, 0, &F::ButtonPassaSuccessiva, nullptr, "PassaSuccessiva"},
        {true, false, false, 1, &F::ButtonEliminaSuccessiva,
         "Attenzione: operazione non possibile, nessuna query successiva presente!", ""},
        {true, false, true, 0, &F::ButtonEliminaSuccessiva, "Attenzione: operazione non possibile, query iniziale!", ""},
        {true, false, true, 1, &F::ButtonEliminaSuccessiva, "Attenzione: operazione non possibile, query bloccata!", ""},
        {false, false, true, 1, &F::ButtonEliminaSuccessiva, nullptr, "EliminaSuccessiva"},
        {false, false, false, 0, &F::ButtonChiudi, nullptr, ""},
    };
    for (const Caso& c : casi) {
        messaggi->clear();
        // comando starts as "vecchio" so the test sees it overwritten on every path: a refusal and
        // Chiudi both leave it empty.
        QString comando = QStringLiteral("vecchio");
        TElabAvanForm d(nullptr, c.bloccata, c.affiancata, c.catena, c.livello, QStringLiteral("DEMO"), comando);
        (d.*c.bottone)->click();
        // The trace is set after the click, from the button's caption, because the cases carry no
        // names.
        SCOPED_TRACE((d.*c.bottone)->text().toStdString());
        EXPECT_EQ(messaggi->texts(), c.messaggio ? QStringList{QString::fromUtf8(c.messaggio)} : QStringList());
        EXPECT_EQ(comando, QString::fromUtf8(c.parola));
        // A refusal keeps the menu open; a choice closes it.
        EXPECT_EQ(d.result(), c.messaggio ? 0 : c.parola[0] ? int(QDialog::Accepted) : int(QDialog::Rejected));
    }
    QString comando;
    EXPECT_EQ(TElabAvanForm(nullptr, false, false, false, 0, QStringLiteral("DEMO"), comando).windowTitle(),
              QStringLiteral("Elaborazioni avanzate - Ditta: DEMO"));
}

TEST_F(QueryDb, TableListAndRemovalChoice)
{
    // The list is read from the database: user tables such as ANAMAG and CODIVA appear, and none
    // of the RDB$ system tables.
    TListTabForm l(nullptr, db.get(), QStringLiteral("DEMO"));
    QStringList nomi;
    for (int i = 0; i < l.ListBox1->count(); ++i) nomi << l.ListBox1->item(i)->text();
    EXPECT_TRUE(nomi.contains(QStringLiteral("ANAMAG")));
    EXPECT_TRUE(nomi.contains(QStringLiteral("CODIVA")));
    EXPECT_TRUE(std::none_of(nomi.begin(), nomi.end(), [](const QString& n) { return n.startsWith("RDB$"); }));
    l.ListBox1->setCurrentRow(int(nomi.indexOf(QStringLiteral("CODIVA"))));
    // Emitting the signal acts as a double-click without the widget on screen. It chooses the
    // current row, sets Risultato to 1 and makes CODIVA the chosen name.
    emit l.ListBox1->itemDoubleClicked(l.ListBox1->currentItem());
    EXPECT_EQ(l.Risultato, 1);
    EXPECT_EQ(l.NomeScelto(), QStringLiteral("CODIVA"));
    TListTabForm a(nullptr, db.get(), QStringLiteral("DEMO"));
    a.ButtonAnnulla->click();
    EXPECT_EQ(a.Risultato, 2);

    // Left and right joins are both offered, in definition order.
    const TRigheDefinizione righe{{1, "CODIVA", 1, ""},     {2, "CLIENTI = A", 9, ""}, {3, "A.CODICE", 8, "FORNITORE"},
                                  {4, "CODIVA = B", 3, ""}, {5, "B.CODICE", 8, "CODIVA"}};
    // Rows 2 and 4 are join rows, "CLIENTI = A" with Mostra 9 and "CODIVA = B" with 3. Both are
    // offered, in their order, and their link rows are not.
    TEliminaForm e(nullptr, righe, QStringLiteral("DEMO"));
    EXPECT_EQ(e.windowTitle(), QStringLiteral("Elimina tabella collegata - Ditta: DEMO"));
    ASSERT_EQ(e.EditNomeTabella->count(), 2);
    EXPECT_EQ(e.EditNomeTabella->itemText(1), QStringLiteral("CODIVA = B"));
    // Risultato is cleared first, so the 2 read after Cancel can only come from the button.
    e.Risultato = 0;
    e.CancelBtn->click();
    EXPECT_EQ(e.Risultato, 2);
    // A definition with no joined table offers nothing, yet OK still closes with 1.
    TEliminaForm vuota(nullptr, {{1, "CODIVA", 1, ""}}, QStringLiteral("DEMO"));
    EXPECT_EQ(vuota.EditNomeTabella->count(), 0);
    vuota.OKBtn->click();
    EXPECT_EQ(vuota.Risultato, 1);
}

// Joining CODIVA appends three rows after the n rows of the main table, numbered on from n + 1 and
// using A, the first letter. The answer then matches a LEFT JOIN written by hand.
TEST_F(DialoghiTabelle, AddingAJoinedTableAppendsItsRowsAndTheAnswerJoins)
{
    const int n = tabella->fieldCount();
    aggiungiCodiva();
    EXPECT_EQ(guida.Aperti, (QStringList{"Aggiungi tabella - Ditta: DEMO", "Elenco tabelle - Ditta: DEMO"}));
    const TRigheDefinizione def = LeggiRighe(*form->TabIntTmp);
    ASSERT_EQ(def.size(), n + 3);
    EXPECT_EQ(def.mid(n), (TRigheDefinizione{{n + 1, "CODIVA = A", 9, ""},
                                               {n + 2, "A.CODICE", 8, "CODIVA"},
                                               {n + 3, "A.ALIQUOTA", 1, ""}}));
    // Only CODICE and the carried A.ALIQUOTA are shown, so the answer can be compared with a
    // two-column query; a left join keeps the ANAMAG rows that have no matching CODIVA.
    soloVisibili({QStringLiteral("CODICE"), QStringLiteral("A.ALIQUOTA")});
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(righe(*form->TabRispTmp), righe(QStringLiteral(
        "SELECT M.CODICE, A.ALIQUOTA FROM ANAMAG M LEFT JOIN CODIVA A ON A.CODICE = M.CODIVA")));
}

// Each case opens the add dialog through the form, runs its steps and reads Risultato while the
// dialog is still open. A 0 there means the dialog stayed open after its message, and the
// definition must be untouched.
TEST_F(DialoghiTabelle, AddTableRefusals)
{
    struct Caso {
        const char* nome;
        std::function<void(TIBAggForm&)> passi;
        QString messaggio;
    };
    // The table name is typed into the edit rather than taken from the list.
    const auto tabella = [](const char* t) {
        return [t](TIBAggForm& a) { a.EditNomeTabella->setText(QString::fromUtf8(t)); };
    };
    const auto coppia = [](const char* p, const char* c) {
        return [p, c](TIBAggForm& a) {
            a.EditNomeCampiTabPrincipale->setCurrentText(QString::fromUtf8(p));
            a.EditNomeCampiTabCollegata->setCurrentText(QString::fromUtf8(c));
            a.ButtonAggiungiCollegamento->click();
        };
    };
    const auto riporta = [](TIBAggForm& a) { a.ButtonRiporta->click(); };
    using Passi = std::vector<std::function<void(TIBAggForm&)>>;
    // Joins several steps into one, run in order on the same dialog.
    const auto in = [](Passi p) {
        return [p](TIBAggForm& a) {
            for (const auto& f : p) f(a);
        };
    };
    const Caso casi[] = {
        {"main table", tabella("ANAMAG"), "Tabella gia presente nella Query come tabella principale!"},
        {"already joined", tabella("CODIVA"), "Tabella gia presente nella Query!"},
        {"text on number", in({tabella("PAGAMENT"), coppia("CODIVA", "CODICE")}),
         "I campi da collegare devono essere dello stesso tipo!"},
        {"no table", riporta, "Si prega di scegliere una tabella da collegare!!"},
        {"no pair", in({tabella("PAGAMENT"), riporta}), "Si prega di creare almeno un collegamento!!"},
        {"no field", in({tabella("PAGAMENT"), coppia("UDM", "CODICE"), riporta}),
         "Si prega di scegliere almeno un campo da visualizzare!!"},
    };
    // CODIVA is joined first so that the "already joined" case has a table to refuse and prima
    // holds its rows.
    aggiungiCodiva();
    const TRigheDefinizione prima = LeggiRighe(*form->TabIntTmp);
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        messaggi->clear();
        // -1 tells a hook that never ran apart from a dialog left open with 0.
        int risultato = -1;
        guida.Agg = [&](TIBAggForm& a) {
            c.passi(a);
            risultato = a.Risultato;
        };
        form->ButtonAggiungiTClick();
        EXPECT_EQ(messaggi->texts(), QStringList{c.messaggio});
        EXPECT_EQ(risultato, 0);
        EXPECT_EQ(LeggiRighe(*form->TabIntTmp), prima);
    }
    // A pair of one type joins; "Azzera collegamenti" empties the pairs after Yes.
    TRigheDefinizione nuove;
    // Built directly over prima, the definition holding CODIVA as A, so the main-side fields and
    // the pair list in TabQuTmp1 can be checked without the form.
    TIBAggForm a(nullptr, "DEMO", db.get(), "ANAMAG", prima, nuove, "B.");
    a.EditNomeTabella->setText(QStringLiteral("PAGAMENT"));
    // The main side offers the fields of the definition, carried ones too.
    EXPECT_GE(a.EditNomeCampiTabPrincipale->findText(QStringLiteral("A.ALIQUOTA")), 0);
    // The join row itself is not a field, so it is not offered.
    EXPECT_EQ(a.EditNomeCampiTabPrincipale->findText(QStringLiteral("CODIVA = A")), -1);
    a.EditNomeCampiTabPrincipale->setCurrentText(QStringLiteral("UDM"));
    a.EditNomeCampiTabCollegata->setCurrentText(QStringLiteral("CODICE"));
    a.ButtonAggiungiCollegamento->click();
    // TabQuTmp1 holds the pairs added so far.
    ASSERT_EQ(a.TabQuTmp1.size(), 1);
    // The next confirmation is answered No and the pair stays; the second click is not answered
    // No, so the list empties.
    messaggi->answer(fw::ui::Button::No);
    a.ButtonAzzeraCollegamenti->click();
    EXPECT_EQ(a.TabQuTmp1.size(), 1);
    a.ButtonAzzeraCollegamenti->click();
    EXPECT_TRUE(a.TabQuTmp1.isEmpty());
}

TEST_F(DialoghiTabelle, RightJoinsAreListedAndRemovedAndAFreedLetterIsTakenAgain)
{
    // Joined as a right join this time, so the removal dialog must also offer a row with
    // Mostra::RightJoin.
    aggiungiCodiva(true);
    EXPECT_EQ(riga(QStringLiteral("CODIVA = A")).Mostra, Mostra::RightJoin);
    // A second table joined on a field of the first, as B.
    form->ModificaRighe([&] {
        // Written straight into the rows: PAGAMENT as B, joined on UDM, with NUMERORATE carried.
        ScriviRighe(*form->TabIntTmp, {{200, "PAGAMENT = B", 9, ""}, {201, "B.CODICE", 8, "UDM"}, {202, "B.NUMERORATE", 1, ""}});
    });
    // Joining CODIVA again is refused. The scripted steps then press ButtonRiporta with no table
    // chosen, which gives the second message.
    aggiungiCodiva();
    EXPECT_EQ(messaggi->texts(), (QStringList{"Tabella gia presente nella Query!",
                                              "Si prega di scegliere una tabella da collegare!!"}));
    messaggi->clear();

    QStringList offerte;
    // Records what is offered, then removes CODIVA = A. The confirmation shown is recorded in
    // messaggi and the removal goes ahead.
    guida.Elimina = [&](TEliminaForm& e) {
        for (int i = 0; i < e.EditNomeTabella->count(); ++i) offerte << e.EditNomeTabella->itemText(i);
        e.EditNomeTabella->setCurrentText(QStringLiteral("CODIVA = A"));
        e.OKBtn->click();
    };
    form->ButtonEliminaTClick();
    EXPECT_EQ(offerte, (QStringList{"CODIVA = A", "PAGAMENT = B"}));
    EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Elimino la tabella e gli elementi ad essa collegata?")});
    // riga gives an empty name for a row no longer present, so the join row and its carried field
    // are both gone.
    EXPECT_TRUE(riga(QStringLiteral("A.ALIQUOTA")).Nome.isEmpty());
    EXPECT_TRUE(riga(QStringLiteral("CODIVA = A")).Nome.isEmpty());

    // B is still in use: the table joined now takes the freed A.
    messaggi->clear();
    // With A free and B still used by PAGAMENT, the new join takes A again, now as a left join,
    // and B's carried field is untouched.
    aggiungiCodiva();
    EXPECT_EQ(messaggi->texts(), QStringList());
    EXPECT_EQ(riga(QStringLiteral("CODIVA = A")).Mostra, Mostra::LeftJoin);
    EXPECT_EQ(riga(QStringLiteral("A.ALIQUOTA")).Mostra, Mostra::Visibile);
    EXPECT_EQ(riga(QStringLiteral("B.NUMERORATE")).Mostra, Mostra::Visibile);
    // Cancel removes nothing.
    const int prima = LeggiRighe(*form->TabIntTmp).size();
    guida.Elimina = [](TEliminaForm& e) { e.CancelBtn->click(); };
    form->ButtonEliminaTClick();
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp).size(), prima);
}

// The field list marks each field with Selezione: 2 for a visible row or one with a condition (UDM
// is hidden but has one), 1 for a hidden row with none, and 0 for a field not in the definition or
// a join's link row. In the expected rows a toggled 0 joins as hidden, a toggled 1 leaves and a
// toggled 2 stays visible. Rows are renumbered, and a joined table's rows follow the main table's.
TEST_F(QueryDb, VisibleFieldsDialogRebuildsTheDefinition)
{
    const TRigheDefinizione iniziali{{1, "CODICE", 1, ""},     {2, "UDM", 0, "(UDM='PZ')"}, {3, "STATUS", 0, ""},
                                     {4, "CODIVA = A", 3, ""}, {5, "A.CODICE", 8, "CODIVA"},  {6, "A.ALIQUOTA", 1, ""},
                                     {7, "A.DESCRIZIONE", 0, ""}};
    struct Caso {
        const char* nome;
        QList<int> tabelle;     // rows of the table list to choose
        QStringList commuta;    // fields to toggle
        bool tuttiVisibili;
        TRigheDefinizione attese;
    };
    const Caso casi[] = {
        {"joined table (a right join)", {1}, {"A.DESCRIZIONE", "A.ALIQUOTA", "A.DESCRIZIONERIDOTTA"}, false,
         {{1, "CODICE", 1, ""}, {2, "UDM", 0, "(UDM='PZ')"}, {3, "STATUS", 0, ""}, {4, "CODIVA = A", 3, ""},
          {5, "A.CODICE", 8, "CODIVA"}, {6, "A.ALIQUOTA", 1, ""}, {7, "A.DESCRIZIONERIDOTTA", 0, ""}}},
        {"main table", {0}, {"STATUS", "ESTENSIONE", "CODICE"}, false,
         {{1, "CODICE", 1, ""}, {2, "ESTENSIONE", 0, ""}, {3, "UDM", 0, "(UDM='PZ')"}, {4, "CODIVA = A", 3, ""},
          {5, "A.CODICE", 8, "CODIVA"}, {6, "A.ALIQUOTA", 1, ""}, {7, "A.DESCRIZIONE", 0, ""}}},
        {"both, all in", {0, 1}, {}, true, {}},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        messaggi->clear();
        TRigheDefinizione righe = iniziali;
        TIBCamVisForm d(nullptr, QStringLiteral("DEMO"), db.get(), QStringLiteral("ANAMAG"), righe);
        // TabCVTmp1 lists the main table and the one joined table with its letter.
        ASSERT_EQ(d.TabCVTmp1.size(), 2);
        EXPECT_EQ(d.TabCVTmp1[1].NomeTabella, QStringLiteral("CODIVA"));
        EXPECT_EQ(d.TabCVTmp1[1].Lettera, QStringLiteral("A"));
        // With nothing marked and no row highlighted, showing fields is refused with a message and
        // the field list stays empty.
        d.GridTabelle->clearSelection();   // nothing marked, nothing highlighted
        d.ButtonMostraCampi->click();
        EXPECT_EQ(messaggi->texts(), QStringList{QStringLiteral("Selezionare almeno una tabella per proseguire")});
        EXPECT_TRUE(d.TabCVTmp2.isEmpty());
        for (int t : c.tabelle) {
            // setCurrentCell moves to the table's row and SelezionaRiga marks it. MostraCampi then
            // lists only the fields of marked tables and hides the table grid.
            d.GridTabelle->setCurrentCell(t, 0);
            d.SelezionaRiga();
        }
        d.ButtonMostraCampi->click();
        EXPECT_TRUE(d.GridTabelle->isHidden());
        // Gives -1 for a field not in the list, a value no Selezione takes.
        auto stato = [&](const QString& n) {
            for (const auto& f : d.TabCVTmp2)
                if (f.NomeCampo == n) return f.Selezione;
            return -1;
        };
        if (c.tabelle.contains(0)) {
            EXPECT_EQ(stato("CODICE"), 2);
            EXPECT_EQ(stato("UDM"), 2);
            EXPECT_EQ(stato("STATUS"), 1);
            EXPECT_EQ(stato("ESTENSIONE"), 0);
        }
        if (c.tabelle.contains(1)) {
            EXPECT_EQ(stato("A.CODICE"), 0);   // its join row does not count
            EXPECT_EQ(stato("A.ALIQUOTA"), 2);
            EXPECT_EQ(stato("A.DESCRIZIONE"), 1);
        }
        for (const QString& n : c.commuta) {
            for (int i = 0; i < d.TabCVTmp2.size(); ++i)
                if (d.TabCVTmp2[i].NomeCampo == n) d.GridCampi->setCurrentCell(i, 0);
            d.SelezionaRiga();
        }
        // RendiInvisibili followed by RendiVisibili sets every listed field visible, whatever its
        // state before.
        if (c.tuttiVisibili) {
            d.ButtonRendiInvisibiliClick();
            d.ButtonRendiVisibili->click();
        }
        d.ButtonAggiorna->click();
        EXPECT_EQ(d.Risultato, 1);
        if (c.tuttiVisibili) {
            // Every field of both tables, the join rows after their table row.
            const int campiAnamag = int(CampiTabella(db.get(), QStringLiteral("ANAMAG")).size());
            // Each ANAMAG field, then the join row, its link row and the joined table's fields.
            ASSERT_EQ(righe.size(), campiAnamag + 2 + 4);
            for (int i = 0; i < righe.size(); ++i) EXPECT_EQ(righe[i].Numero, i + 1);
            EXPECT_EQ(righe[campiAnamag], (TRigaDefinizione{campiAnamag + 1, "CODIVA = A", 3, ""}));
            EXPECT_EQ(righe[campiAnamag + 1].Nome, QStringLiteral("A.CODICE"));
            EXPECT_EQ(righe[campiAnamag + 2], (TRigaDefinizione{campiAnamag + 3, "A.CODICE", 0, ""}));
            for (const TRigaDefinizione& r : righe)
                if (r.Nome == QLatin1String("UDM")) {
                    EXPECT_EQ(r.Condizione, QStringLiteral("(UDM='PZ')"));
                }
        } else {
            EXPECT_EQ(righe, c.attese);
        }
    }
    // Cancel leaves the definition as it was.
    TRigheDefinizione righe = iniziali;
    // Cancel after showing the fields and making them visible; the rows passed in are not
    // rewritten.
    TIBCamVisForm d(nullptr, QStringLiteral("DEMO"), db.get(), QStringLiteral("ANAMAG"), righe);
    d.SelezionaRiga();
    d.ButtonMostraCampi->click();
    d.ButtonRendiVisibili->click();
    d.ButtonAnnulla->click();
    EXPECT_EQ(righe, iniziali);
}

// On a following query the chain markers keep their places: the link to the
// previous query first, the link to the following one last.
TEST_F(QueryDb, VisibleFieldsDialogKeepsTheChainMarkersInPlace)
{
    // The first and last rows, both with Mostra 4, carry 7 and 3 in Condizione. Making all fields
    // visible for any choice of tables must leave both at the ends with their conditions, number
    // the rows from 1 and keep exactly two such rows.
    const TRigheDefinizione iniziali{{1, "QUERY PRECEDENTE", 4, "7"}, {2, "CODICE", 1, ""},  {3, "UDM", 0, ""},
                                     {4, "CODIVA = A", 9, ""},        {5, "A.CODICE", 8, "CODIVA"},
                                     {6, "A.ALIQUOTA", 1, ""},        {7, "QUERY SUCCESSIVA", 4, "3"}};
    for (const QList<int>& tabelle : {QList<int>{0}, QList<int>{1}, QList<int>{0, 1}}) {
        SCOPED_TRACE(tabelle.size() == 2 ? "both" : tabelle[0] == 0 ? "main table" : "joined table");
        TRigheDefinizione righe = iniziali;
        TIBCamVisForm d(nullptr, QStringLiteral("DEMO"), db.get(), QStringLiteral("ANAMAG"), righe);
        for (int t : tabelle) {
            d.GridTabelle->setCurrentCell(t, 0);
            d.SelezionaRiga();
        }
        d.ButtonMostraCampi->click();
        d.ButtonRendiVisibili->click();
        d.ButtonAggiorna->click();
        // Rows only grow here, since fields absent from the definition become visible rows.
        ASSERT_GT(righe.size(), iniziali.size());
        EXPECT_EQ(righe.first(), iniziali.first());
        EXPECT_EQ(righe.last().Nome, QStringLiteral("QUERY SUCCESSIVA"));
        EXPECT_EQ(righe.last().Condizione, QStringLiteral("3"));
        int marcatori = 0;
        for (int i = 0; i < righe.size(); ++i) {
            EXPECT_EQ(righe[i].Numero, i + 1);
            if (righe[i].Mostra == Mostra::Catena) ++marcatori;
        }
        EXPECT_EQ(marcatori, 2);
    }
}

// After Deseleziona every row is hidden. The hook marks the main table, makes every field
// invisible, then toggles UDM and CODICE back in, and the expected rows show them as hidden rows
// with Mostra 0.
TEST_F(DialoghiTabelle, VisibleFieldsThroughTheFormRewriteItsRows)
{
    form->ButtonDeselezionaTuttoClick();
    guida.CamVis = [](TIBCamVisForm& d) {
        d.SelezionaRiga();   // the main table
        d.ButtonMostraCampi->click();
        d.ButtonRendiInvisibili->click();
        for (int i = 0; i < d.TabCVTmp2.size(); ++i)
            if (d.TabCVTmp2[i].NomeCampo == QLatin1String("UDM") || d.TabCVTmp2[i].NomeCampo == QLatin1String("CODICE")) {
                d.GridCampi->setCurrentCell(i, 0);
                d.SelezionaRiga();
            }
        d.ButtonAggiorna->click();
    };
    scegliAvanzato(&TElabAvanForm::ButtonCampiVisibili);
    // The advanced menu opens first, and its CampiVisibili entry opens the fields dialog.
    EXPECT_EQ(guida.Aperti, (QStringList{"Elaborazioni avanzate - Ditta: DEMO", "Elaborazione Campi Visibili - Ditta: DEMO"}));
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp), (TRigheDefinizione{{1, "CODICE", 0, ""}, {2, "UDM", 0, ""}}));
    form->ButtonSelezionaTuttoClick();
    ASSERT_TRUE(form->ButtonEseguiInterrogazioneClick());
    EXPECT_EQ(righe(*form->TabRispTmp), righe(QStringLiteral("SELECT CODICE, UDM FROM ANAMAG")));
    // Cancelled, the rows stay.
    guida.CamVis = [](TIBCamVisForm& d) { d.ButtonChiudi->click(); };
    // Returns from the answer to the definition before the menu is opened again; Chiudi leaves the
    // rows as SelezionaTutto made them visible.
    form->ButtonRitornaQueryClick();
    scegliAvanzato(&TElabAvanForm::ButtonCampiVisibili);
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp), (TRigheDefinizione{{1, "CODICE", 1, ""}, {2, "UDM", 1, ""}}));
}

// The lock dialog is scripted as a person would use it: tick the lock, tick the key, type and
// accept the key, then OK. The lock row then follows the n field rows, holding the key's
// transform.
TEST_F(DialoghiTabelle, KeyedLockRefusesEditsAndOnlyItsKeyUnlocks)
{
    const int n = tabella->fieldCount();
    guida.Blocca = [](TBloccaQForm& d) {
        d.CheckQueryBloccata->click();
        d.CheckBloccoConChiave->click();
        d.EditChiave->setText(QStringLiteral("abc123"));
        d.ButtonAccettaChiave->click();
        d.OKBtn->click();
    };
    scegliAvanzato(&TElabAvanForm::ButtonBloccaQuery);
    EXPECT_EQ(guida.Aperti,
              (QStringList{"Elaborazioni avanzate - Ditta: DEMO", "Elaborazione Blocco/Sblocco query - Ditta: DEMO"}));
    EXPECT_TRUE(form->Bloccata);
    const TRigheDefinizione bloccate = LeggiRighe(*form->TabIntTmp);
    ASSERT_EQ(bloccate.size(), n + 1);
    EXPECT_EQ(bloccate.last(), blocco(QString::fromLatin1(kChiaveAbc), n + 1));

    // Every edit of the definition is refused while locked.
    messaggi->clear();
    guida.Aperti.clear();
    // These stubs would write a formula and a condition if asked, so an unchanged definition shows
    // that the lock, not a cancel, stopped F7 and F9.
    form->Dialoghi.Formula = [](QString& e, QString&) { return !(e = QStringLiteral("1")).isEmpty(); };
    form->Dialoghi.EditorCondizione = [](QString& t) { return !(t = QStringLiteral("(1=1)")).isEmpty(); };
    form->ButtonSelezionaTuttoClick();
    form->ButtonDeselezionaTuttoClick();
    form->ButtonAggiungiTClick();
    form->ButtonEliminaTClick();
    vaiA(QStringLiteral("CODICE"));
    // F3, F7 and F9 on CODICE are definition edits too. With the other commands they give five
    // refusals between them, and only the advanced menu opens.
    for (int k : {Qt::Key_F3, Qt::Key_F7, Qt::Key_F9}) form->DBGrid1KeyUp(k);
    scegliAvanzato(&TElabAvanForm::ButtonCampiVisibili);
    EXPECT_EQ(messaggi->texts(), QStringList(5, TIBLQueryForm::MessaggioBloccata()));
    EXPECT_EQ(guida.Aperti, QStringList{"Elaborazioni avanzate - Ditta: DEMO"});
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp), bloccate);

    // A wrong key leaves the lock boxes closed: the lock stays.
    messaggi->clear();
    // Types and accepts the key, then unticks the key box before the lock box, since the lock box
    // stays disabled while the key box is ticked.
    const auto sblocca = [](const char* chiave) {
        return [chiave](TBloccaQForm& d) {
            d.EditChiave->setText(QString::fromLatin1(chiave));
            d.ButtonAccettaChiave->click();
            d.CheckBloccoConChiave->click();
            d.CheckQueryBloccata->click();
            d.OKBtn->click();
        };
    };
    guida.Blocca = sblocca("xyz789");
    scegliAvanzato(&TElabAvanForm::ButtonBloccaQuery);
    // With the wrong key the boxes stay disabled, so the clicks change nothing and only the key's
    // refusal is shown.
    EXPECT_EQ(messaggi->texts(), QStringList{"Chiave Errata"});
    EXPECT_TRUE(form->Bloccata);
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp), bloccate);

    guida.Blocca = sblocca("abc123");
    scegliAvanzato(&TElabAvanForm::ButtonBloccaQuery);
    // The right key lifts the lock: its row goes, the first n rows are as before, and deselecting
    // works again without a message.
    EXPECT_FALSE(form->Bloccata);
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp), bloccate.mid(0, n));
    messaggi->clear();
    form->ButtonDeselezionaTuttoClick();
    EXPECT_TRUE(messaggi->texts().isEmpty());
    EXPECT_EQ(riga(QStringLiteral("CODICE")).Mostra, 0);
}

TEST_F(QueryForm, TheQueryWindowGivesTheFormItsTableDialogs)
{
    // Without a window the form asks nothing.
    EXPECT_FALSE(form->Dialoghi.BloccaQuery);
    // Creating the view sets every table dialog of the form. With no display, each command then
    // ends as cancelled, leaving the rows, the lock flag and the messages as they were.
    TIBLQueryView v(*form);
    for (bool impostato : {bool(form->Dialoghi.AggiungiTabella), bool(form->Dialoghi.EliminaTabella),
                           bool(form->Dialoghi.ElabAvanzate), bool(form->Dialoghi.CampiVisibili),
                           bool(form->Dialoghi.BloccaQuery)})
        EXPECT_TRUE(impostato);
    // Without a display nobody can answer: each command ends as cancelled.
    const TRigheDefinizione prima = LeggiRighe(*form->TabIntTmp);
    form->ButtonAggiungiTClick();
    form->ButtonEliminaTClick();
    form->ButtonElabAvanzateClick();
    // Called directly rather than through the advanced menu, so each of these dialogs' own
    // cancelled ending is what is checked.
    form->Dialoghi.CampiVisibili();
    form->Dialoghi.BloccaQuery();
    EXPECT_EQ(LeggiRighe(*form->TabIntTmp), prima);
    EXPECT_FALSE(form->Bloccata);
    EXPECT_TRUE(messaggi->texts().isEmpty());
}

// A table the person only highlighted (clicked, not marked) counts as chosen.
TEST_F(DialoghiTabelle, AHighlightedTableCountsAsChosen)
{
    TRigheDefinizione righe{{1, "CODICE", 1, ""}, {2, "CODIVA = A", 3, ""}, {3, "A.CODICE", 8, "CODIVA"}};
    TIBCamVisForm d(nullptr, QStringLiteral("DEMO"), db.get(), QStringLiteral("ANAMAG"), righe);
    // Shown on screen so a real mouse click can reach the grid; the test waits until the window is
    // exposed before clicking.
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    ASSERT_EQ(d.TabCVTmp1.size(), 2);
    QTableWidget* g = d.GridTabelle;
    // Clicks row 1, the joined table, without calling SelezionaRiga. Showing fields must then mark
    // that table with Selezione 1 and leave the main table at 0.
    QTest::mouseClick(g->viewport(), Qt::LeftButton, {}, g->visualItemRect(g->item(1, 0)).center());
    d.ButtonMostraCampi->click();
    EXPECT_TRUE(messaggi->texts().isEmpty()) << messaggi->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(d.TabCVTmp1[0].Selezione, 0);
    EXPECT_EQ(d.TabCVTmp1[1].Selezione, 1);
    ASSERT_FALSE(d.TabCVTmp2.isEmpty());
    // Only the highlighted table's fields are listed, all with the A. prefix.
    for (const auto& c : d.TabCVTmp2) EXPECT_TRUE(c.NomeCampo.startsWith(QStringLiteral("A."))) << c.NomeCampo.toStdString();
}
