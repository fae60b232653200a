/*
 * Gives a query form its print, export and chart commands by calling each part's installer in
 * turn.
 */
#include "querytool/ComandiRisposta.h"
#include "querytool/export/EsportaQuery.h"
#include "querytool/print/Grafico.h"
#include "querytool/print/StampaQuery.h"

void InstallaComandiRisposta(TIBLQueryForm& Form)
{
    InstallaStampa(Form);
    InstallaEsporta(Form);
    InstallaGrafico(Form);
}
