select 'í €' from t;
