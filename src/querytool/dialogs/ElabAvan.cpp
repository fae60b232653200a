/*
 * The advanced-processing menu that turns a button press into a keyword written to the caller's
 * string. The constructor copies the query state (locked, side by side, in a chain, level) and
 * clears the string. Each button hands scegli its refusal conditions and keyword. scegli either
 * shows the first refusal and keeps the dialog open, or writes the keyword and closes with 1.
 * Chiudi leaves the string empty and closes with 2.
 */
#include "querytool/dialogs/ElabAvan.h"
#include "fw/ui/Messages.h"
#include "fw/ui/Protetto.h"
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

TElabAvanForm::TElabAvanForm(QWidget* Owner, bool Bloccata, bool Affiancata, bool Catena, int Livello,
                             const QString& Ditta, QString& Comando)
    : TDialogoRisultato(Owner, 2), m_bloccata(Bloccata), m_affiancata(Affiancata), m_catena(Catena), m_livello(Livello),
      m_comando(Comando)
{
    setWindowTitle(QStringLiteral("Elaborazioni avanzate - Ditta: ") + Ditta);
    auto* l = new QVBoxLayout(this);
    // Creates a button in the given layout and wires its click to the member function passed by
    // pointer, so every menu entry is built the same way.
    auto bottone = [this](QLayout* dove, const char* testo, void (TElabAvanForm::*clic)()) {
        auto* b = new QPushButton(QString::fromUtf8(testo), this);
        dove->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, clic] { fw::ui::eseguiProtetto([&] { (this->*clic)(); }); });
        return b;
    };
    ButtonCampiVisibili = bottone(l, "&Campi visibili", &TElabAvanForm::ButtonCampiVisibiliClick);
    ButtonBloccaQuery = bottone(l, "&Blocca Query", &TElabAvanForm::ButtonBloccaQueryClick);
    auto* union_ = new QGroupBox(QStringLiteral("Affiancamento tramite UNION"), this);
    auto* lu = new QVBoxLayout(union_);
    ButtonAggiungiAffiancata = bottone(lu, "&Aggiungi query affiancata", &TElabAvanForm::ButtonAggiungiAffiancataClick);
    ButtonTogliAffiancata = bottone(lu, "&Togli query affiancata", &TElabAvanForm::ButtonTogliAffiancataClick);
    l->addWidget(union_);
    auto* catena = new QGroupBox(this);
    auto* lc = new QVBoxLayout(catena);
    ButtonPassaPrecedente = bottone(lc, "Passa a query &precedente", &TElabAvanForm::ButtonPassaPrecedenteClick);
    ButtonPassaSuccessiva = bottone(lc, "Passa a query &successiva", &TElabAvanForm::ButtonPassaSuccessivaClick);
    ButtonEliminaSuccessiva = bottone(lc, "&Elimina query successiva", &TElabAvanForm::ButtonEliminaSuccessivaClick);
    l->addWidget(catena);
    l->addStretch();
    ButtonChiudi = bottone(l, "Chiudi", &TElabAvanForm::ButtonChiudiClick);
    // Cleared before the show, so closing the window without a choice hands back an empty keyword.
    m_comando.clear();
    resize(320, sizeHint().height());
    InvioSoloSu(this, nullptr);
}

// m_comando is a reference, so the caller's string must outlive the dialog.
TElabAvanForm::~TElabAvanForm() = default;

void TElabAvanForm::scegli(std::initializer_list<std::pair<bool, const char*>> Rifiuti, const QString& Parola)
{
    // Checked in the order given; for example, Elimina successiva with m_catena true and m_livello
    // 0 passes the first check and stops on "query iniziale".
    for (const auto& [rifiuta, messaggio] : Rifiuti)
        if (rifiuta) {
            m_comando.clear();
            fw::ui::Messages::show(QString::fromUtf8(messaggio));
            return;
        }
    // The keyword is written only here, just before the dialog closes with 1.
    m_comando = Parola;
    chiudi(1);
}

void TElabAvanForm::ButtonCampiVisibiliClick()
{
    scegli({{m_bloccata, "Attenzione: operazione non possibile, la Query è bloccata!"},
            {m_catena, "Attenzione: operazione non possibile, la Query è successiva!"}},
           QStringLiteral("CampiVisibili"));
}

void TElabAvanForm::ButtonBloccaQueryClick()
{
    scegli({{m_affiancata, "Attenzione: operazione non possibile, la Query è affiancata!"}},
           QStringLiteral("BloccaQuery"));
}

void TElabAvanForm::ButtonAggiungiAffiancataClick()
{
    // Adding a side-by-side query needs a locked query, the reverse of the check made for visible
    // fields.
    scegli({{!m_bloccata, "Attenzione: operazione non possibile, la Query deve essere bloccata!"}},
           QStringLiteral("QueryAffiancata"));
}

void TElabAvanForm::ButtonTogliAffiancataClick()
{
    scegli({{!m_affiancata, "Attenzione: operazione non possibile, la Query deve avere almeno un affiancamento!"}},
           QStringLiteral("TogliQueryAffiancata"));
}

void TElabAvanForm::ButtonPassaPrecedenteClick()
{
    // Going back needs a following query at a level above 0.
    scegli({{!m_catena, "Attenzione: operazione non possibile, la Query non è successiva!"},
            {m_livello == 0, "Attenzione: operazione non possibile, nessuna query precedente!"}},
           QStringLiteral("PassaPrecedente"));
}

void TElabAvanForm::ButtonPassaSuccessivaClick()
{
    // Whether a following query exists is for the query form to decide.
    scegli({}, QStringLiteral("PassaSuccessiva"));
}

void TElabAvanForm::ButtonEliminaSuccessivaClick()
{
    scegli({{!m_catena, "Attenzione: operazione non possibile, nessuna query successiva presente!"},
            {m_livello == 0, "Attenzione: operazione non possibile, query iniziale!"},
            {m_bloccata, "Attenzione: operazione non possibile, query bloccata!"}},
           QStringLiteral("EliminaSuccessiva"));
}

void TElabAvanForm::ButtonChiudiClick()
{
    m_comando.clear();
    chiudi(2);
}
