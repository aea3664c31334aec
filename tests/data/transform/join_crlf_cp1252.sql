select k.Name, a.Straße
from Kunde k
left outer join Anschrift a on k.Nr = a.KundeNr
where k.Ort = 'München'
