/* Beispiel; it's ours */
SET SQL DIALECT 3;
SET TERM ^ ;
-- Prozedur
create procedure p as
declare x integer;
begin
  x = 1;
end^
SET TERM ; ^
COMMIT;
select 1 from rdb$database; -- Ende
