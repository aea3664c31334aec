select 'Größe' from Maße;
update t set n = 'Müller €';
