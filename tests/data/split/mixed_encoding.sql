-- Skript für Kunden
select 1;
-- Caf� am Eck
insert into t values ('Antônio');
