// database_sqlite and database_mysql from a script: statements separated by
// ";", rows keyed by column name, NULL as a null string, a 64-bit value
// kept whole, rows of two statements, bound parameters (an injection text
// stored verbatim), the table list, a database without a file, a failing
// preparation, and the inert MySQL interface.
STRING work = program.args[length(program.args) - 1] + "/"
INSTANCE database_sqlite db
END
db.filename = work + "test.db"
PRINTLN "fresh tables: ", length(db.tables())
db.exec("CREATE TABLE t (id INTEGER, name TEXT, ratio REAL); INSERT INTO t VALUES (1, 'alpha', 0.5)")
db.exec("INSERT INTO t VALUES (2, NULL, 1.5)")
VAR rows[][] = db.select("SELECT id, name, ratio FROM t ORDER BY id")
PRINTLN "rows: ", length(rows)
PRINTLN rows[0]["id"], " ", rows[0]["name"], " ", rows[0]["ratio"]
PRINTLN rows[1]["id"], " ", rows[1]["name"], " ", rows[1]["ratio"]
VAR wide[][] = db.select("SELECT 4294967301 AS big")
PRINTLN "wide: ", wide[0]["big"]
// The rows of one call share their column names: strings made afterwards
// must not take over a row's keys, and each statement names its own rows.
VAR two[][] = db.select("SELECT 1 AS a; SELECT 2 AS b, 'x' AS c")
STRING churn = ""
INT i = 0
LOOP i < 200
churn = churn + chr(97 + i % 26)
i += 1
END LOOP
PRINTLN "two: ", length(two), " ", two[0]["a"], " ", two[1]["b"], two[1]["c"], " ", join(keys(two[1]), ","), " ", length(churn)
VAR p[]
p[0] = 3
p["name"] = "it's'); DROP TABLE t; --"
db.exec("INSERT INTO t (id, name) VALUES (?1, :name)", p)
VAR q[]
q[0] = 3
VAR bound[][] = db.select("SELECT name FROM t WHERE id = ?", q)
PRINTLN "bound: ", length(bound), " ", bound[0]["name"]
PRINTLN "tables: ", join(db.tables(), ",")
db.close()
INSTANCE database_sqlite nothing
END
PRINTLN "no file: ", length(nothing.select("SELECT 1"))
PRINTLN "bad SQL: ", length(db.select("SELEKT 1"))
INSTANCE database_mysql my
END
my.open()
my.exec("anything")
PRINTLN "mysql tables: ", length(my.tables())
