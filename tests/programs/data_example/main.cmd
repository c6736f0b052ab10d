.; The example of table access runs in check.sh, from examples/.
