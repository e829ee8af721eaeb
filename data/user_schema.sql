-- User database "User.dat": the bookmark lists. List 0 "По умолчанию" is always present.
CREATE TABLE Favore_Tab (ID INTEGER PRIMARY KEY, NAME TEXT);
CREATE TABLE Favore_Firms (FIRM_ID INTEGER, FAVORE_ID INTEGER);
CREATE INDEX FAVORE_FIRMS_IDX ON Favore_Firms (FAVORE_ID, FIRM_ID);
