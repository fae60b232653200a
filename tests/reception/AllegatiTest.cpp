// The attachments form without its window: the lines it writes, the list it
// shows, opening a file and the file dialog.
#include "AllegatiFixture.h"
#include "fw/platform/Clock.h"
#include "fw/platform/Shell.h"
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>

using namespace allegati;

namespace {

const QString Conferma = QStringLiteral("Vuoi cancellare il record selezionato?");
const QString FuoriPercorsi = QStringLiteral(
    "Il percorso scelto non appartiene ai percorsi base, inseriscilo nei percorsi base oppure verifica la "
    "correttezza del percorso. ");
const QString Cliente = QStringLiteral("ORDC|C002|<NULL>|1");   // kind, customer, supplier, record of every link

struct CasoAllegati {
    const char* nome;
    std::function<void(AllegatiFixture&, TAllegatiForm&)> azione;
    QStringList documenti;      // base|partial|name|kind|operator
    QStringList collegamenti;   // line|file|kind|customer|supplier|record|description|note
    QStringList messaggi;
};
inline void PrintTo(const CasoAllegati& c, std::ostream* os) { *os << c.nome; }

QString link(int riga, const QString& file, const QString& nota = QStringLiteral("<NULL>"),
             const QString& descrizione = QStringLiteral("Ordine 0001/W"))
{
    return QString::number(riga) + QLatin1Char('|') + file + QLatin1Char('|') + Cliente + QLatin1Char('|') + descrizione
        + QLatin1Char('|') + nota;
}

const QString Offerta = QStringLiteral("z:\\ARCHIVIO\\Clienti\\C002\\offerta.pdf");
const QString Listino = QStringLiteral("D:\\Doc\\Clienti\\listino.xls");
const QString Scheda = QStringLiteral("D:\\Doc\\Schede\\scheda.pdf");

} // namespace

struct AllegatiCasi : AllegatiFixture, ::testing::WithParamInterface<CasoAllegati> {};

TEST_P(AllegatiCasi, RigheScritte)
{
    const CasoAllegati& c = GetParam();
    auto f = creaAllegati();
    c.azione(*this, *f);
    EXPECT_EQ(documenti(), c.documenti);
    EXPECT_EQ(collegamenti(), c.collegamenti);
    EXPECT_EQ(boxes->texts(), c.messaggi);
}

INSTANTIATE_TEST_SUITE_P(
    Allegati, AllegatiCasi,
    ::testing::Values(
        // Under the user's own path of a base folder (any letter case): stored
        // relative to that base folder, listed under both paths.
        CasoAllegati{"percorso_utente",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Offerta, QStringLiteral("Prima offerta"));
                         EXPECT_EQ(AllegatiFixture::lista(f),
                                   QStringList{QStringLiteral("1|Ordine 0001/W|\\\\srv\\Archivio\\Clienti\\C002\\offerta.pdf|"
                                                              "Z:\\Archivio\\Clienti\\C002\\offerta.pdf")});
                         EXPECT_EQ(f.Pagina, TAllegatiForm::TPagina::Consultazione);
                         EXPECT_TRUE(f.GrigliaAbilitata);
                     },
                     {QStringLiteral("1|Clienti\\C002|offerta.pdf|1|1")},
                     {link(1, QStringLiteral("offerta.pdf"), QStringLiteral("Prima offerta"))},
                     {}},
        // Nested base folders: the longest one that covers the path; a base
        // folder name that is only the start of a folder name does not cover it.
        CasoAllegati{"base_piu_lunga",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Listino);
                         EXPECT_EQ(AllegatiFixture::lista(f),
                                   QStringList{QStringLiteral("1|Ordine 0001/W|D:\\Doc\\Clienti\\\\listino.xls|<NULL>")});
                     },
                     {QStringLiteral("3||listino.xls|1|1")},
                     {link(1, QStringLiteral("listino.xls"))},
                     {}},
        // A user with an own path may still pick the file under the common one.
        CasoAllegati{"percorso_comune",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, QStringLiteral("\\\\srv\\Archivio\\Ordini\\a.pdf"));
                     },
                     {QStringLiteral("1|Ordini|a.pdf|1|1")},
                     {link(1, QStringLiteral("a.pdf"))},
                     {}},
        // The same folder and name under two base folders are two files.
        CasoAllegati{"stesso_nome_altra_base",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, QStringLiteral("D:\\Doc\\Schede\\x.pdf"));
                         AllegatiFixture::aggiungi(f, QStringLiteral("D:\\Doc\\Clienti\\Schede\\x.pdf"));
                         EXPECT_EQ(AllegatiFixture::lista(f).value(1),
                                   QStringLiteral("2|Ordine 0001/W|D:\\Doc\\Clienti\\Schede\\x.pdf|<NULL>"));
                     },
                     {QStringLiteral("2|Schede|x.pdf|1|1"), QStringLiteral("3|Schede|x.pdf|1|1")},
                     {link(1, QStringLiteral("x.pdf")), link(2, QStringLiteral("x.pdf"))},
                     {}},
        // The same line saved twice: one link, updated; one file row, also for
        // a file right in its base folder.
        CasoAllegati{"stessa_riga_due_volte",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Scheda, QStringLiteral("prima"));
                         AllegatiFixture::modifica(f, Scheda, QStringLiteral("seconda"));
                         AllegatiFixture::aggiungi(f, Listino);
                         AllegatiFixture::modifica(f, Listino, QStringLiteral("rivisto"));
                     },
                     {QStringLiteral("3||listino.xls|1|1"), QStringLiteral("2|Schede|scheda.pdf|1|1")},
                     {link(1, QStringLiteral("scheda.pdf"), QStringLiteral("seconda")),
                      link(2, QStringLiteral("listino.xls"), QStringLiteral("rivisto"))},
                     {}},
        // Another file on a saved line: the link points to the new file.
        CasoAllegati{"riga_con_altro_file",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Scheda);
                         AllegatiFixture::modifica(f, Offerta, QString());
                     },
                     {QStringLiteral("1|Clienti\\C002|offerta.pdf|1|1"), QStringLiteral("2|Schede|scheda.pdf|1|1")},
                     {link(1, QStringLiteral("offerta.pdf"))},
                     {}},
        CasoAllegati{"elimina_ultimo_collegamento",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Scheda);
                         f.ButtonEliminaClick();
                         EXPECT_TRUE(f.EditFile.isEmpty());
                         EXPECT_TRUE(AllegatiFixture::lista(f).isEmpty());
                     },
                     {},
                     {},
                     {Conferma}},
        CasoAllegati{"elimina_uno_di_due",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Scheda, QStringLiteral("uno"));
                         AllegatiFixture::aggiungi(f, Scheda, QStringLiteral("due"));
                         AllegatiFixture::vaiARiga(f, 1);
                         f.ButtonEliminaClick();
                     },
                     {QStringLiteral("2|Schede|scheda.pdf|1|1")},
                     {link(2, QStringLiteral("scheda.pdf"), QStringLiteral("due"))},
                     {Conferma}},
        CasoAllegati{"elimina_risposta_no",
                     [](AllegatiFixture& t, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Scheda);
                         t.boxes->answer(fw::ui::Button::No);
                         f.ButtonEliminaClick();
                     },
                     {QStringLiteral("2|Schede|scheda.pdf|1|1")},
                     {link(1, QStringLiteral("scheda.pdf"))},
                     {Conferma}},
        // A new line is a placeholder until it is saved; cancelling removes it.
        CasoAllegati{"annulla_nuovo",
                     [](AllegatiFixture& t, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Scheda);
                         f.ButtonNuovoClick();
                         EXPECT_EQ(f.EditNRiga, QStringLiteral("2"));
                         EXPECT_FALSE(f.GrigliaAbilitata);
                         EXPECT_EQ(f.Pagina, TAllegatiForm::TPagina::Inserimento);
                         EXPECT_EQ(t.collegamenti().size(), 2);
                         f.ButtonAnnullaClick();
                         EXPECT_TRUE(f.GrigliaAbilitata);
                         EXPECT_EQ(f.Pagina, TAllegatiForm::TPagina::Consultazione);
                     },
                     {QStringLiteral("2|Schede|scheda.pdf|1|1")},
                     {link(1, QStringLiteral("scheda.pdf"))},
                     {}},
        // Cancelling an edit keeps the line and shows it as stored.
        CasoAllegati{"annulla_modifica",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         AllegatiFixture::aggiungi(f, Scheda, QStringLiteral("nota"));
                         f.ButtonEditaClick();
                         f.MemoNote = QStringLiteral("non salvata");
                         f.ButtonAnnullaClick();
                         EXPECT_EQ(f.MemoNote, QStringLiteral("nota"));
                     },
                     {QStringLiteral("2|Schede|scheda.pdf|1|1")},
                     {link(1, QStringLiteral("scheda.pdf"), QStringLiteral("nota"))},
                     {}},
        // Description and note take "´" for an apostrophe; a path keeps it, so
        // the file can still be found.
        CasoAllegati{"apostrofi",
                     [](AllegatiFixture&, TAllegatiForm& f) {
                         f.ImpostaRiferimento(1, QStringLiteral("ORDC"), QStringLiteral("C002"), QString(),
                                              QStringLiteral("L'ordine"));
                         AllegatiFixture::aggiungi(f, QStringLiteral("D:\\Doc\\Dell'Orto\\l'elenco.pdf"),
                                                   QStringLiteral("Nota dell'operatore"));
                         AllegatiFixture::modifica(f, QStringLiteral("D:\\Doc\\Dell'Orto\\l'elenco.pdf"), QString());
                         EXPECT_EQ(AllegatiFixture::lista(f),
                                   QStringList{QStringLiteral("1|L´ordine|D:\\Doc\\Dell'Orto\\l'elenco.pdf|<NULL>")});
                     },
                     {QStringLiteral("2|Dell'Orto|l'elenco.pdf|1|1")},
                     {link(1, QStringLiteral("l'elenco.pdf"), QStringLiteral("<NULL>"), QStringLiteral("L´ordine"))},
                     {}}),
    [](const ::testing::TestParamInfo<CasoAllegati>& i) { return std::string(i.param.nome); });

// A file outside every base folder is refused before anything is written.
TEST_F(AllegatiFixture, PercorsoFuoriDaiPercorsiBase)
{
    auto f = creaAllegati();
    aggiungi(*f, Scheda, QStringLiteral("nota"));
    const QStringList prima = collegamenti();
    for (const QString& fuori : {QStringLiteral("E:\\Altro\\x.pdf"), QStringLiteral("D:\\Documenti\\x.pdf"),
                                 QStringLiteral("D:\\Doc"), QString()}) {
        SCOPED_TRACE(fuori.toStdString());
        boxes->clear();
        modifica(*f, fuori, QStringLiteral("altra nota"));
        EXPECT_EQ(boxes->texts(), QStringList{FuoriPercorsi});
        EXPECT_EQ(f->Pagina, TAllegatiForm::TPagina::Inserimento);
        // The edit page stays open: the list stays locked, what was typed stays.
        EXPECT_FALSE(f->GrigliaAbilitata);
        EXPECT_EQ(f->EditNomeFile, fuori);
        EXPECT_EQ(f->MemoNote, QStringLiteral("altra nota"));
        EXPECT_EQ(documenti(), QStringList{QStringLiteral("2|Schede|scheda.pdf|1|1")});
        EXPECT_EQ(collegamenti(), prima);
        f->ButtonAnnullaClick();
    }
}

// A file row that cannot be written gets no link: the save stops there.
TEST_F(AllegatiFixture, DocumentoNonScrittoNessunCollegamento)
{
    auto f = creaAllegati();
    f->ButtonNuovoClick();
    f->EditNomeFile = QStringLiteral("D:\\Doc\\") + QString(300, QLatin1Char('x')) + QStringLiteral(".pdf");
    f->ButtonMemorizzaClick();
    EXPECT_EQ(boxes->texts(),
              QStringList{QStringLiteral("Errore nel salvataggio nella tabella DOCESTERNI. Consulta il file errore.sql")});
    EXPECT_EQ(f->Pagina, TAllegatiForm::TPagina::Inserimento);
    EXPECT_TRUE(documenti().isEmpty());
    // Only the placeholder of the new line: no link to a missing file.
    EXPECT_EQ(collegamenti(), QStringList{QStringLiteral("1|<NULL>|ORDC|<NULL>|<NULL>|1|<NULL>|<NULL>")});
    QFile dump(QStringLiteral("errore.sql"));
    ASSERT_TRUE(dump.open(QIODevice::ReadOnly));
    EXPECT_TRUE(dump.readAll().startsWith("INSERT INTO DOCESTERNI("));
}

// The list holds this record's links of this kind only, by line number; a
// link without a file shows no path.
TEST_F(AllegatiFixture, ListaDelRiferimento)
{
    dueFile();
    collega(1, 11, 2, QStringLiteral("ORDC"), 1, QStringLiteral("b"));
    collega(2, 10, 1, QStringLiteral("ORDC"), 1, QStringLiteral("a"));
    collega(3, 0, 3, QStringLiteral("ORDC"), 1, QStringLiteral("c"));
    collega(4, 10, 1, QStringLiteral("DDT"), 1, QStringLiteral("altro tipo"));
    collega(5, 10, 4, QStringLiteral("ORDC"), 2, QStringLiteral("altro ordine"));
    TAllegatiForm f(nullptr, tabX.get());
    f.ImpostaRiferimento(1, QStringLiteral("ORDC"), QStringLiteral("C002"), QString(), QString(), false);
    EXPECT_EQ(lista(f), (QStringList{QStringLiteral("1|a|\\\\srv\\Archivio\\Ordini\\disegno.dwg|Z:\\Archivio\\Ordini\\disegno.dwg"),
                                     QStringLiteral("2|b|D:\\Doc\\Schede\\scheda.pdf|<NULL>"),
                                     QStringLiteral("3|c|<NULL>|<NULL>")}));
    EXPECT_EQ(TAllegatiForm::FileDellaLista(f.TableAllegati),
              (QStringList{QStringLiteral("Z:\\Archivio\\Ordini\\disegno.dwg"), QStringLiteral("D:\\Doc\\Schede\\scheda.pdf")}));
    // The order is not part of the statement a grid searches and sorts on.
    EXPECT_FALSE(f.SQLIniziale.join(QLatin1Char('\n')).contains(QStringLiteral("ORDER BY")));
    EXPECT_EQ(f.TestoLista().last(), QStringLiteral("ORDER BY NRIGA"));

    // The browse page follows the current line; the edit page its stored file
    // and note. Both show the path with this platform's separators.
    vaiARiga(f, 1);
    EXPECT_EQ(f.EditFile, QStringLiteral("Z:/Archivio/Ordini/disegno.dwg"));
    EXPECT_EQ(f.EditNRiga, QStringLiteral("1"));
    EXPECT_EQ(f.EditNomeFile, QStringLiteral("Z:/Archivio/Ordini/disegno.dwg"));
    vaiARiga(f, 2);
    EXPECT_EQ(f.EditFile, QStringLiteral("D:/Doc/Schede/scheda.pdf"));
    EXPECT_EQ(f.EditNomeFile, QStringLiteral("D:/Doc/Schede/scheda.pdf"));
    vaiARiga(f, 3);
    EXPECT_TRUE(f.EditFile.isEmpty());
    EXPECT_TRUE(f.EditNomeFile.isEmpty());
}

// Setting the reference rewrites customer, supplier and description of the
// record's links of that kind; a reader that only lists them leaves them.
TEST_F(AllegatiFixture, RiferimentiDeiCollegamenti)
{
    collega(1, 0, 1, QStringLiteral("ORDC"), 1, QStringLiteral("Scritta a mano"), QStringLiteral("C001"), QStringLiteral("F01"));
    collega(2, 0, 1, QStringLiteral("DDT"), 1, QStringLiteral("Altro tipo"), QStringLiteral("C001"), QStringLiteral("F01"));
    const QStringList prima = collegamenti();
    {
        TAllegatiForm f(nullptr, tabX.get());
        f.ImpostaRiferimento(1, QStringLiteral("ORDC"), QStringLiteral("C002"), QString(), QString(), false);
    }
    EXPECT_EQ(collegamenti(), prima);
    auto f = creaAllegati(QStringLiteral("L'ordine 1"));
    EXPECT_EQ(collegamenti(), (QStringList{QStringLiteral("1|<NULL>|DDT|C001|F01|1|Altro tipo|<NULL>"),
                                           QStringLiteral("1|<NULL>|ORDC|C002|<NULL>|1|L´ordine 1|<NULL>")}));
    EXPECT_TRUE(boxes->texts().isEmpty());
}

// Refreshing sees what others committed and stays on the same line.
TEST_F(AllegatiFixture, AggiornaRestaSullaRiga)
{
    auto f = creaAllegati();
    for (int i = 0; i < 3; ++i) aggiungi(*f, Scheda);
    vaiARiga(*f, 2);
    collega(99, 0, 7, QStringLiteral("ORDC"), 1);
    EXPECT_EQ(lista(*f).size(), 3);
    f->ButtonAggiornaClick();
    EXPECT_EQ(lista(*f).size(), 4);
    EXPECT_EQ(f->TableAllegati.fieldByName(QStringLiteral("NRIGA"))->asInteger(), 2);
    EXPECT_EQ(f->EditNRiga, QStringLiteral("2"));
    // A new line takes the next number after the highest.
    f->ButtonNuovoClick();
    EXPECT_EQ(f->EditNRiga, QStringLiteral("8"));
    EXPECT_EQ(f->TableAllegati.fieldByName(QStringLiteral("NRIGA"))->asInteger(), 8);
}

// Opening goes to the desktop's program, PDF files to the configured viewer;
// the stored Windows path is turned into the local one only here.
TEST_F(AllegatiFixture, ApriFile)
{
    struct Apertura {
        QString file, programma;
    };
    QList<Apertura> aperture;
    fw::platform::Shell::setOpener([&](const QString& file, const QString& programma) {
        aperture << Apertura{file, programma};
        return true;
    });
    const QString base = tmp.path() + QStringLiteral("/Allegati");
    QDir().mkpath(base + QStringLiteral("/Sub"));
    for (const char* n : {"nota.txt", "Scheda.PDF"}) {
        QFile file(base + QStringLiteral("/Sub/") + QString::fromLatin1(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    scrivi(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (4, '%1')").arg(base));
    auto f = creaAllegati();
    aggiungi(*f, base + QStringLiteral("\\Sub\\nota.txt"));
    aggiungi(*f, base + QStringLiteral("\\Sub\\Scheda.PDF"));
    aggiungi(*f, base + QStringLiteral("\\Sub\\manca.txt"));
    ASSERT_TRUE(boxes->texts().isEmpty());

    struct Caso {
        int riga;
        QString viewer;
        QString file, programma;   // empty file: not opened
    };
    const QList<Caso> casi = {
        {1, QStringLiteral("okular"), base + QStringLiteral("/Sub/nota.txt"), QString()},
        {2, QStringLiteral("okular"), base + QStringLiteral("/Sub/Scheda.PDF"), QStringLiteral("okular")},
        {2, QString(), base + QStringLiteral("/Sub/Scheda.PDF"), QString()},
        {3, QStringLiteral("okular"), QString(), QString()},
    };
    for (const Caso& c : casi) {
        SCOPED_TRACE(c.riga);
        aperture.clear();
        boxes->clear();
        cache(QStringLiteral("VisualizzatorePDF"), c.viewer);
        vaiARiga(*f, c.riga);
        EXPECT_EQ(f->EditFile.left(base.size() + 5), base + QStringLiteral("/Sub/"));
        f->ButtonApriClick();
        if (c.file.isEmpty()) {
            EXPECT_TRUE(aperture.isEmpty());
            // Which file, on the next line, as the person sees its path.
            EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Attenzione: Il file non esiste\r\n") + base
                                                  + QStringLiteral("/Sub/manca.txt")});
        } else {
            ASSERT_EQ(aperture.size(), 1);
            EXPECT_EQ(aperture[0].file, c.file);
            EXPECT_EQ(aperture[0].programma, c.programma);
            EXPECT_TRUE(boxes->texts().isEmpty());
        }
    }
    fw::platform::Shell::setOpener({});
}

// A file that exists but that nothing can open (no program for its kind, or
// the configured viewer and the desktop both failing): the person is told
// which file, as for a file that does not exist.
TEST_F(AllegatiFixture, ApriFileSenzaProgramma)
{
    const QString base = tmp.path() + QStringLiteral("/Allegati");
    QDir().mkpath(base + QStringLiteral("/Sub"));
    for (const char* n : {"disegno.xyz", "Scheda.pdf"}) {
        QFile file(base + QStringLiteral("/Sub/") + QString::fromLatin1(n));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    scrivi(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (4, '%1')").arg(base));
    auto f = creaAllegati();
    aggiungi(*f, base + QStringLiteral("\\Sub\\disegno.xyz"));
    aggiungi(*f, base + QStringLiteral("\\Sub\\Scheda.pdf"));
    ASSERT_TRUE(boxes->texts().isEmpty());
    cache(QStringLiteral("VisualizzatorePDF"), QStringLiteral("visualizzatore-che-non-esiste"));
    QStringList tentati;
    fw::platform::Shell::setOpener([&](const QString& file, const QString&) {
        tentati << file;
        return false;
    });
    for (const char* nome : {"disegno.xyz", "Scheda.pdf"}) {
        SCOPED_TRACE(nome);
        const QString file = base + QStringLiteral("/Sub/") + QString::fromLatin1(nome);
        boxes->clear();
        tentati.clear();
        vaiARiga(*f, nome[0] == 'd' ? 1 : 2);
        f->ButtonApriClick();
        EXPECT_EQ(tentati, QStringList{file});
        ASSERT_EQ(boxes->boxes.size(), 1);
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Attenzione: Non è possibile aprire il file\r\n") + file});
        EXPECT_EQ(boxes->boxes[0].icon, fw::ui::Icon::Warning);
    }
    fw::platform::Shell::setOpener({});
}

// A program that is still running after the wait counts as started; when
// it ends with an error later, the person is told then, with the file.
TEST_F(AllegatiFixture, ApriFileFallitoPiuTardi)
{
    const QString base = tmp.path() + QStringLiteral("/Allegati");
    QDir().mkpath(base);
    const QString file = base + QStringLiteral("/disegno.xyz");
    QFile(file).open(QIODevice::WriteOnly);
    scrivi(QStringLiteral("INSERT INTO PERCORSIBASE (ID, PERCORSO) VALUES (4, '%1')").arg(base));
    auto f = creaAllegati();
    aggiungi(*f, base + QStringLiteral("\\disegno.xyz"));
    vaiARiga(*f, 1);
    boxes->clear();

    // The desktop's opener: stays until told to end, then fails.
    const QString cartella = tmp.path() + QStringLiteral("/bin");
    QDir().mkpath(cartella);
    const QByteArray fine = QFile::encodeName(tmp.path() + QStringLiteral("/fine"));
    const QByteArray pid = QFile::encodeName(tmp.path() + QStringLiteral("/pid"));
    QFile script(cartella + QStringLiteral("/xdg-open"));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho $$ > \"" + pid + "\"\nwhile [ ! -e \"" + fine + "\" ]; do sleep 0.05; done\nexit 4\n");
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QFile::encodeName(cartella) + ':' + path);
    f->ButtonApriClick();
    qputenv("PATH", path);
    EXPECT_TRUE(boxes->texts().isEmpty());

    QFile pidFile(QString::fromLocal8Bit(pid));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const QString processo = QStringLiteral("/proc/") + QString::fromLatin1(pidFile.readAll().trimmed());
    QFile(QString::fromLocal8Bit(fine)).open(QIODevice::WriteOnly);
    QDeadlineTimer limite(20000);
    while (boxes->boxes.isEmpty() && !limite.hasExpired()) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(QFileInfo::exists(processo));
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("Attenzione: Non è possibile aprire il file\r\n") + file});
}

// The file dialog starts at the current line's file; its choice goes into
// the edit page, a cancelled dialog changes nothing.
TEST_F(AllegatiFixture, DialogoFile)
{
    auto f = creaAllegati();
    aggiungi(*f, Scheda);
    f->ButtonEditaClick();
    QString cartella, nome;
    bool scegli = false;
    f->OpenDialog1.Esegui = [&](TAllegatiForm::TOpenDialog& d) {
        cartella = d.InitialDir;
        nome = d.FileName;
        EXPECT_EQ(d.Filter, QStringLiteral("Tutti i file (*.*)|*.*"));
        if (scegli) d.FileName = QStringLiteral("D:\\Doc\\Schede\\nuova.pdf");
        return scegli;
    };
    f->SpeedButton4Click();
    EXPECT_EQ(cartella, QStringLiteral("D:/Doc/Schede"));
    EXPECT_EQ(nome, QStringLiteral("scheda.pdf"));
    EXPECT_EQ(f->EditNomeFile, Scheda);
    scegli = true;
    f->SpeedButton4Click();
    EXPECT_EQ(f->EditNomeFile, QStringLiteral("D:\\Doc\\Schede\\nuova.pdf"));
}

// Mail with PDF carries the order's attachments, each under the user's own
// path when there is one, in line order; the links keep what a person wrote.
TEST_F(AllegatiFixture, MailConPdfElencoAllegati)
{
    dueFile();
    collega(1, 11, 2, QStringLiteral("ORDC"), 1, QStringLiteral("Scheda prodotto"), QStringLiteral("C002"));
    collega(2, 10, 1, QStringLiteral("ORDC"), 1, QStringLiteral("Disegno del fornitore"), QStringLiteral("C002"),
            QStringLiteral("F01"));
    collega(3, 0, 3, QStringLiteral("ORDC"), 1);
    collega(4, 11, 1, QStringLiteral("DDT"), 1);
    const QStringList prima = collegamenti();
    auto form = creaForm();
    const QString testo = form->TestoParametri(TStOrdCForm::TAzione::MailConPdf);
    const QString coda = QStringLiteral("<TabellaRighe>") + form->NomeTabelleAppoggio
        + QStringLiteral("</TabellaRighe><FileExportArray>Z:\\Archivio\\Ordini\\disegno.dwg;D:\\Doc\\Schede\\scheda.pdf"
                         "</FileExportArray><TabXInizializzato>1</TabXInizializzato><MailConPDFDiretta>1</MailConPDFDiretta>"
                         "</DGXForm>");
    EXPECT_TRUE(testo.endsWith(coda)) << testo.toStdString();
    EXPECT_EQ(testo.count(QStringLiteral("FileExportArray")), 2);
    EXPECT_EQ(collegamenti(), prima);
    EXPECT_TRUE(boxes->texts().isEmpty());

    // An order without attachments: no segment.
    auto altro = creaForm(QStringLiteral("2"));
    EXPECT_FALSE(altro->TestoParametri(TStOrdCForm::TAzione::MailConPdf).contains(QStringLiteral("FileExportArray")));
}

TEST(AllegatiNomi, NomeVisualizzato)
{
    const QList<QPair<QString, QString>> casi = {
        {QStringLiteral("D:\\Doc\\Schede\\scheda.pdf"), QStringLiteral("scheda.pdf")},
        {QStringLiteral("\\\\srv\\Archivio\\\\a.txt"), QStringLiteral("a.txt")},
        {QStringLiteral("/home/u/b.txt"), QStringLiteral("b.txt")},
        {QStringLiteral("C:c.txt"), QStringLiteral("c.txt")},
        {QStringLiteral("solo.txt"), QStringLiteral("solo.txt")},
        {QString(), QString()},
    };
    for (const auto& c : casi) EXPECT_EQ(TAllegatiForm::NomeVisualizzato(c.first), c.second) << c.first.toStdString();
}

// "Annulla" removes the placeholder that "Nuovo" wrote, whatever line is
// current: after a refused save the list stays locked, and should it move
// all the same, the edit page keeps its own line.
TEST_F(AllegatiFixture, AnnullaTogliSoloLaRigaNuova)
{
    auto f = creaAllegati();
    aggiungi(*f, Scheda, QStringLiteral("uno"));
    aggiungi(*f, Listino, QStringLiteral("due"));
    const QStringList salvati = collegamenti();
    f->ButtonNuovoClick();
    EXPECT_EQ(f->EditNRiga, QStringLiteral("3"));
    f->EditNomeFile = QStringLiteral("E:\\Altro\\x.pdf");
    f->ButtonMemorizzaClick();
    EXPECT_EQ(boxes->texts(), QStringList{FuoriPercorsi});
    EXPECT_FALSE(f->GrigliaAbilitata);
    vaiARiga(*f, 1);
    EXPECT_EQ(f->EditNRiga, QStringLiteral("3"));
    f->ButtonAnnullaClick();
    EXPECT_EQ(collegamenti(), salvati);
    EXPECT_EQ(lista(*f).size(), 2);
    EXPECT_EQ(f->Pagina, TAllegatiForm::TPagina::Consultazione);
    // The line shown is the stored one, nothing of the refused save.
    EXPECT_EQ(f->TableAllegati.fieldByName(QStringLiteral("NRIGA"))->asInteger(), 1);

    // A new line saved, then edited and cancelled: it stays.
    f->ButtonNuovoClick();
    f->EditNomeFile = Scheda;
    f->ButtonMemorizzaClick();
    f->ButtonEditaClick();
    f->ButtonAnnullaClick();
    EXPECT_EQ(collegamenti().size(), 3);
}

// The placeholder of "Nuovo": its line, kind and record, nothing else; the
// file's row keeps the time of its insertion (a day above 12, so that a
// day/month swap cannot pass).
TEST_F(AllegatiFixture, SegnapostoEDataInserimento)
{
    fw::platform::Clock::setFixed(QDateTime(QDate(2026, 3, 25), QTime(14, 5, 9)));
    auto f = creaAllegati();
    f->ButtonNuovoClick();
    EXPECT_EQ(committed(QStringLiteral("SELECT NRIGA, IDDOCESTERNO, TIPOCOLLEGAMENTO, RIFCOLLEGAMENTO, CODICECLIENTE, "
                                       "CODICEFORNITORE, DESCRIZIONE, NOTE FROM DOCESTERNICOLL")),
              QStringList{QStringLiteral("1|<NULL>|ORDC|1|<NULL>|<NULL>|<NULL>|<NULL>")});
    EXPECT_EQ(lista(*f), QStringList{QStringLiteral("1|<NULL>|<NULL>|<NULL>")});
    f->EditNomeFile = Scheda;
    f->ButtonMemorizzaClick();
    EXPECT_EQ(committed(QStringLiteral("SELECT DATAORAINSERIMENTO, OPERATOREINSERIMENTO FROM DOCESTERNI")),
              QStringList{QStringLiteral("25/03/2026 14:05:09|1")});
}

// Every failing statement: its warning, its dump in "errore.sql", and nothing
// half-written left committed.
TEST_F(AllegatiFixture, ScrittureRifiutate)
{
    altro->executeImmediate(QStringLiteral("CREATE EXCEPTION RIFIUTATO 'rifiutato'"));
    auto rifiuta = [&](const QString& trigger, const QString& quando) {
        altro->executeImmediate(QStringLiteral("CREATE OR ALTER TRIGGER RIFIUTA FOR %1 AS BEGIN IF (%2) THEN EXCEPTION RIFIUTATO; END")
                                    .arg(trigger, quando));
    };
    auto consenti = [&] { altro->executeImmediate(QStringLiteral("DROP TRIGGER RIFIUTA")); };
    auto dump = [] {
        QFile d(QStringLiteral("errore.sql"));
        return d.open(QIODevice::ReadOnly) ? QString::fromLatin1(d.readAll()) : QString();
    };
    auto f = creaAllegati();

    {
        SCOPED_TRACE("segnaposto");
        rifiuta(QStringLiteral("DOCESTERNICOLL BEFORE INSERT"), QStringLiteral("NEW.IDDOCESTERNO IS NULL"));
        f->ButtonNuovoClick();
        EXPECT_EQ(boxes->texts(),
                  QStringList{QStringLiteral("Errore nel salvataggio nella tabella DOCESTERNICOLL. Consulta il file errore.sql")});
        EXPECT_TRUE(dump().startsWith(QStringLiteral("INSERT INTO DOCESTERNICOLL(ID,NRIGA,TIPOCOLLEGAMENTO,RIFCOLLEGAMENTO)")));
        EXPECT_TRUE(collegamenti().isEmpty());
        EXPECT_EQ(f->Pagina, TAllegatiForm::TPagina::Inserimento);
        consenti();
        f->ButtonAnnullaClick();
        boxes->clear();
    }
    {
        // The file's row is written, then its link refused: the save's
        // transaction goes back, the file's row with it.
        SCOPED_TRACE("collegamento");
        f->ButtonNuovoClick();
        rifiuta(QStringLiteral("DOCESTERNICOLL BEFORE INSERT OR UPDATE"), QStringLiteral("NEW.IDDOCESTERNO IS NOT NULL"));
        f->EditNomeFile = Scheda;
        f->ButtonMemorizzaClick();
        EXPECT_EQ(boxes->texts(),
                  QStringList{QStringLiteral("Errore nel salvataggio nella tabella DOCESTERNICOLL. Consulta il file errore.sql")});
        EXPECT_TRUE(dump().startsWith(QStringLiteral("UPDATE OR INSERT INTO DOCESTERNICOLL(")));
        EXPECT_TRUE(documenti().isEmpty());
        EXPECT_EQ(collegamenti(), QStringList{QStringLiteral("1|<NULL>|ORDC|<NULL>|<NULL>|1|<NULL>|<NULL>")});
        EXPECT_EQ(f->Pagina, TAllegatiForm::TPagina::Inserimento);
        // Saved once the table takes it.
        consenti();
        f->ButtonMemorizzaClick();
        EXPECT_EQ(documenti(), QStringList{QStringLiteral("2|Schede|scheda.pdf|1|1")});
        EXPECT_EQ(collegamenti(), QStringList{link(1, QStringLiteral("scheda.pdf"))});
        boxes->clear();
    }
    {
        SCOPED_TRACE("riferimenti");
        rifiuta(QStringLiteral("DOCESTERNICOLL BEFORE UPDATE"), QStringLiteral("1=1"));
        f->ImpostaRiferimento(1, QStringLiteral("ORDC"), QStringLiteral("C009"), QStringLiteral("F01"), QStringLiteral("Altro"));
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral(
                                      "Errore nel aggiornamento riferimenti dell'allegato. Verifica il file errore.sql")});
        EXPECT_EQ(dump(), QStringLiteral("UPDATE DOCESTERNICOLL SET TIPOCOLLEGAMENTO='ORDC',\r\nCODICECLIENTE='C009',\r\n"
                                         "CODICEFORNITORE='F01',\r\nDESCRIZIONE='Altro' WHERE RIFCOLLEGAMENTO='1' AND "
                                         "TIPOCOLLEGAMENTO='ORDC'\r\n"));
        EXPECT_EQ(collegamenti(), QStringList{link(1, QStringLiteral("scheda.pdf"))});
        consenti();
        boxes->clear();
        // Taken: customer, supplier and description of the record's links.
        f->ImpostaRiferimento(1, QStringLiteral("ORDC"), QStringLiteral("C009"), QStringLiteral("F01"), QStringLiteral("Altro"));
        EXPECT_TRUE(boxes->texts().isEmpty());
        EXPECT_EQ(collegamenti(), QStringList{QStringLiteral("1|scheda.pdf|ORDC|C009|F01|1|Altro|<NULL>")});
    }
    {
        // The link goes; the file's row that cannot go stays, with a warning.
        SCOPED_TRACE("cancellazione");
        rifiuta(QStringLiteral("DOCESTERNI BEFORE DELETE"), QStringLiteral("1=1"));
        f->ButtonEliminaClick();
        EXPECT_EQ(boxes->texts(), (QStringList{Conferma, QStringLiteral(
                                                   "Errore nella cancellazione dell'allegato. Verifica il file errore.sql")}));
        EXPECT_TRUE(dump().startsWith(QStringLiteral("DELETE FROM DOCESTERNI\r\nWHERE (ID='"))) << dump().toStdString();
        EXPECT_TRUE(collegamenti().isEmpty());
        EXPECT_EQ(documenti(), QStringList{QStringLiteral("2|Schede|scheda.pdf|1|1")});
        consenti();
    }
}
