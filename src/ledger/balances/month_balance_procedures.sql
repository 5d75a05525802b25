${month_balance_row}
${carry_forward_procedure}
