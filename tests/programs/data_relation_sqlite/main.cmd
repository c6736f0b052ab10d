.; The join of orders and customers is checked against SQLite by check.sh.
