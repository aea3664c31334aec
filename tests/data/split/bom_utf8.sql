select 1;
DROP TABLE x;