select a, 'Grüße; Welt'
  from t;
/begin/
create procedure p as begin
  x = 1;
end
/end/;
CREATE TABLE "Maß;einheit" (i integer);
update t set c = 'a drop b';
insert into t values ('zeile1
zeile2');
drop	table x
