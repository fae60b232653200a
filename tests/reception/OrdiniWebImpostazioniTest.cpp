// Settings check of the web reception.
#include "RunFixture.h"
#include "foundation/TabX.h"

using namespace ricezione;

namespace {

// Counts the calls the run makes to the fake import; SetUp zeroes it so each test starts from 0.
int g_chiamateImport = 0;
// Has the shape of the export the run looks up, writes nothing into the buffer and returns 0, so a
// run that gets this far has no data to handle.
int32_t importNiente(int32_t, char*)
{
    ++g_chiamateImport;
    return 0;
}

struct CasoImpostazioni {
    const char* nome;
    std::optional<QString> linea, tipo;
    QString avviso;   // empty: the check passes
};

const QString kSenzaLinea = QStringLiteral(
    "Attenzione: non è stata impostata una linea di destinazione per gli ordini ricevuti. Andare in Impostazioni - Internet");
const QString kSenzaTipo = QStringLiteral(
    "Attenzione: non è stata impostato un tipo documento di destinazione per gli ordini ricevuti. Andare in Impostazioni - Internet");
// Puts the rejected value between the parentheses exactly as stored, so "WE'B" comes back with its
// apostrophe unchanged.
QString lineaNonValida(const QString& l)
{
    return QStringLiteral("Attenzione: non è stata impostata una linea di destinazione per gli ordini ricevuti valida (") + l +
           QStringLiteral("). Verificare in Impostazioni - Internet");
}
QString tipoNonValido(const QString& t)
{
    return QStringLiteral("Attenzione: non è stato impostato un tipo documento di destinazione per gli ordini ricevuti valido (") + t +
           QStringLiteral("). Verificare in Impostazioni - Internet");
}

} // namespace

class ImpostazioniTest : public RicezioneBase {
protected:
    void SetUp() override
    {
        RicezioneBase::SetUp();
        // The demo settings for user 1 (line WEB, type OW) pass the check, as
        // ControlloSuperatoPortaAllaRicezione shows; each case then overwrites just the two keys
        // it tests.
        prog->preparaDemo();
        g_chiamateImport = 0;
        fw::platform::FakeLibrary web;
        web.exports["ImportOrdiniWebE"] = reinterpret_cast<void*>(&importNiente);
        // Registered under the library name the run loads, so no real import can take place during
        // these tests.
        fw::platform::Library::registerFake(QStringLiteral("VelkoWeb.dll"), web);
    }
};

TEST_F(ImpostazioniTest, UnSoloAvvisoPerCasoENessunSemaforo)
{
    // Each case breaks exactly one setting. The empty line with no type still yields only the line
    // warning, so the line is checked first and the check stops there.
    const CasoImpostazioni casi[] = {
        {"linea assente", std::nullopt, QStringLiteral("OW"), kSenzaLinea},
        {"linea vuota (anche senza tipo)", QString(), std::nullopt, kSenzaLinea},
        {"linea inesistente", QStringLiteral("NOPE"), QStringLiteral("OW"), lineaNonValida(QStringLiteral("NOPE"))},
        {"linea con apostrofo", QStringLiteral("WE'B"), QStringLiteral("OW"), lineaNonValida(QStringLiteral("WE'B"))},
        {"tipo assente", QStringLiteral("WEB"), std::nullopt, kSenzaTipo},
        {"tipo vuoto", QStringLiteral("WEB"), QString(), kSenzaTipo},
        {"tipo inesistente", QStringLiteral("WEB"), QStringLiteral("XX"), tipoNonValido(QStringLiteral("XX"))},
        {"tipo di un'altra linea", QStringLiteral("WEB"), QStringLiteral("OC"), tipoNonValido(QStringLiteral("OC"))},
        {"tipo con apostrofo", QStringLiteral("WEB"), QStringLiteral("O'W"), tipoNonValido(QStringLiteral("O'W"))},
    };
    for (const CasoImpostazioni& c : casi) {
        SCOPED_TRACE(c.nome);
        impostazione(QStringLiteral("WEBLINEAORDINI"), c.linea);
        impostazione(QStringLiteral("WEBTIPOORDINI"), c.tipo);
        messaggi->clear();
        eseguiForm();
        EXPECT_EQ(messaggi->texts(), QStringList{c.avviso});
        // Guarded so that a case with no box fails on the line above and does not index an empty
        // list.
        if (!messaggi->boxes.isEmpty()) {
            EXPECT_EQ(messaggi->boxes[0].icon, fw::ui::Icon::Warning);
            EXPECT_EQ(messaggi->boxes[0].buttons, fw::ui::Buttons::Ok);
        }
        // No lock row was written, so the settings are checked before the lock is taken.
        EXPECT_EQ(semaforo(), QString());
        EXPECT_EQ(g_chiamateImport, 0);
        // A bad setting ends the run with code 1, not the 0 of a busy lock.
        EXPECT_EQ(form->CodiceUscita(), 1);
        // Drops the form, so the next case starts from a new one.
        form.reset();
    }
}

TEST_F(ImpostazioniTest, ValoriDelleImpostazioni)
{
    struct Caso {
        const char* nome;
        std::optional<QString> stampa, impegno;
        bool stampaOrdini, impegnaOrdini;
    };
    // Only the exact text "0" turns an option off; absent, empty, "no" and "00" all leave it on.
    const Caso casi[] = {
        {"assenti: attive", std::nullopt, std::nullopt, true, true},
        {"vuote: attive", QString(), QString(), true, true},
        {"zero: spente", QStringLiteral("0"), QStringLiteral("0"), false, false},
        {"stampa assente, impegno spento", std::nullopt, QStringLiteral("0"), true, false},
        {"altro testo: attive", QStringLiteral("no"), QStringLiteral("00"), true, true},
    };
    // Builds the form once without running it, so the loop only reloads the settings.
    contesto();
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.nome);
        impostazione(QStringLiteral("WEBSTAMPAORDINI"), c.stampa);
        impostazione(QStringLiteral("WEBIMPEGNAORDINI"), c.impegno);
        form->PTabX->IBTransaction1->setActive(false);   // a new snapshot sees the new values
        // Succeeds in every case because line and type stay at their valid demo values.
        EXPECT_TRUE(form->CaricaImpostazioniWeb());
        EXPECT_EQ(form->StampaOrdini, c.stampaOrdini);
        EXPECT_EQ(form->ImpegnaOrdini, c.impegnaOrdini);
        EXPECT_EQ(form->Linea, QStringLiteral("WEB"));
        EXPECT_EQ(form->TipoDoc, QStringLiteral("OW"));
    }
    EXPECT_TRUE(messaggi->boxes.isEmpty());
}

TEST_F(ImpostazioniTest, SoloImpostazioniDellUtente)
{
    // Another user's destination does not count for user 1.
    impostazione(QStringLiteral("WEBLINEAORDINI"), std::nullopt);
    // The third argument gives the row to user 2, so user 1 still has no line.
    impostazione(QStringLiteral("WEBLINEAORDINI"), QStringLiteral("WEB"), QStringLiteral("2"));
    eseguiForm();
    EXPECT_EQ(messaggi->texts(), QStringList{kSenzaLinea});
}

TEST_F(ImpostazioniTest, ControlloSuperatoPortaAllaRicezione)
{
    eseguiForm();
    EXPECT_TRUE(messaggi->boxes.isEmpty());
    // With valid settings the run reaches the import exactly once.
    EXPECT_EQ(g_chiamateImport, 1);
    // After the run the lock row is back in state "0", released.
    EXPECT_TRUE(semaforo().startsWith(QStringLiteral("0|")));
}
