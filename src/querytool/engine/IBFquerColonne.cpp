// Computed columns after the run: the progressive sum and the integer part,
// computed over a local copy of the answer (TCampiCalcolati).
#include "querytool/engine/IBFquer.h"
#include "querytool/engine/CampiCalcolati.h"

TCampiCalcolati& TIBFQuerForm::CampiCalcolati()
{
    if (!m_campiCalcolati) m_campiCalcolati = std::make_unique<TCampiCalcolati>(DirLavoro);
    return *m_campiCalcolati;
}

bool TIBFQuerForm::CalcoloAnnullato() const { return m_campiCalcolati && m_campiCalcolati->Annullato; }

bool TIBFQuerForm::EseguiSommaProg(fw::Query& Risposta, const TRigheDefinizione& Righe)
{
    return CampiCalcolati().EseguiSommaProg(Risposta, Righe);
}

bool TIBFQuerForm::EseguiIntero(fw::Query& Risposta, const TRigheDefinizione& Righe)
{
    return CampiCalcolati().EseguiIntero(Risposta, Righe);
}
